#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct zip zip_t;
typedef struct zip_file zip_file_t;

namespace engine {

struct ZipEntry {
    // The name exactly as stored in the archive: it may hold "..", a leading '/' or bytes that
    // are not UTF-8. Whoever turns it into a file path decides what is safe.
    std::string name;
    uint64_t index = 0;
    uint64_t size = 0;
    uint64_t compressedSize = 0;
    bool isDirectory = false;
    // The zip compression method: 0 stored, 8 deflated, others as the format numbers them.
    uint16_t method = 0;
};

// A zip archive opened for reading. The entry table is read once at Open; reads may come from
// several threads (the package reader is shared by the main thread, the HTTP client and the
// extraction worker) and are serialised on the archive.
class ZipReader {
public:
    // Throws std::runtime_error naming the file when it is missing, not a zip or truncated.
    static std::unique_ptr<ZipReader> Open(const std::filesystem::path& path);
    // An archive held in memory (one read out of another archive); `name` is only for errors.
    static std::unique_ptr<ZipReader> OpenBytes(std::vector<uint8_t> bytes,
                                                const std::filesystem::path& name);

    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    ~ZipReader();

    const std::filesystem::path& Path() const { return path_; }
    const std::vector<ZipEntry>& Entries() const { return entries_; }
    // Null when there is no entry of that name. When a name repeats, the first entry wins.
    const ZipEntry* Find(std::string_view name) const;

    // The whole entry. Throws std::runtime_error naming the archive and the entry when the
    // data is damaged (including a CRC mismatch) or the entry is encrypted.
    std::vector<uint8_t> Read(const ZipEntry& entry) const;
    // As above; also throws when there is no entry of that name.
    std::vector<uint8_t> Read(std::string_view name) const;

    // Reads an entry piece by piece, for entries too large to hold at once.
    class Stream {
    public:
        Stream(Stream&& other) noexcept;
        Stream& operator=(Stream&&) = delete;
        ~Stream();
        const ZipEntry& Entry() const { return *entry_; }
        // Fills up to buffer.size() bytes and returns how many; 0 means the end of the entry.
        // Throws like Read.
        size_t Read(std::span<uint8_t> buffer);

    private:
        friend class ZipReader;
        Stream(const ZipReader& reader, const ZipEntry& entry, zip_file_t* file);
        const ZipReader* reader_;
        const ZipEntry* entry_;
        zip_file_t* file_;
        uint64_t delivered_ = 0;
    };
    Stream OpenStream(const ZipEntry& entry) const;

    // Calls `sink` with consecutive pieces of the entry until it is delivered whole.
    using Sink = std::function<void(std::span<const uint8_t>)>;
    void ReadChunks(const ZipEntry& entry, const Sink& sink, size_t chunkSize = 256 * 1024) const;

private:
    ZipReader(std::filesystem::path path, zip_t* archive);
    void LoadEntries();
    std::string EntryError(const ZipEntry& entry, std::string_view reason) const;

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };

    std::filesystem::path path_;
    std::vector<uint8_t> bytes_;  // what an archive opened from memory reads; declared first,
                                  // so it outlives the archive that points into it
    zip_t* archive_;
    std::vector<ZipEntry> entries_;
    std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> byName_;
    mutable std::mutex mutex_;
};

}  // namespace engine
