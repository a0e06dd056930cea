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

// Creates `path` and its missing parents; an existing folder is fine.
void CreateDirectories(const std::filesystem::path& path);

// "<what> '<path>': <strerror(error)>", the shape every I/O error here takes.
std::string ErrorText(std::string_view what, const std::filesystem::path& path, int error);

}  // namespace engine::file
