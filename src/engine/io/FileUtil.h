#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Small file helpers whose errors name the path and the system's reason, so that callers can
// let the exception travel up to the user unchanged.
namespace engine::file {

std::vector<uint8_t> ReadAll(const std::filesystem::path& path);
std::string ReadText(const std::filesystem::path& path);
// Calls `sink` with consecutive pieces of the file, for files too large to hold at once.
// Returns the number of bytes delivered.
using Sink = std::function<void(std::span<const uint8_t>)>;
uint64_t ReadChunks(const std::filesystem::path& path, const Sink& sink,
                    size_t chunkSize = 256 * 1024);

// Replaces `path` so that a reader (or a crash) sees either the old content or the new one:
// the bytes go to a temporary file beside it, are flushed to disk, then renamed over it.
void WriteAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes);
void WriteAtomic(const std::filesystem::path& path, std::string_view text);

// A file written as "<path>.part" and renamed to `path` by Commit. Until then the name is
// untouched, and a part that is not committed (a failed write, a full disk) is removed, so
// neither a half file nor its leftover stays. Writes are buffered; every error names the part
// and the system's own reason.
class PartFile {
public:
    explicit PartFile(const std::filesystem::path& path);
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    ~PartFile();

    void Write(std::span<const uint8_t> bytes);
    void Commit();

private:
    void Flush();

    std::filesystem::path path_;
    std::filesystem::path part_;
    int fd_ = -1;
    std::vector<uint8_t> buffer_;
};

// Creates `path` and its missing parents; an existing folder is fine.
void CreateDirectories(const std::filesystem::path& path);

// "<what> '<path>': <strerror(error)>", the shape every I/O error here takes.
std::string ErrorText(std::string_view what, const std::filesystem::path& path, int error);

}  // namespace engine::file
