/*
 * Reads zip archives through libzip, from a file or from bytes in memory. Open and OpenBytes give
 * the reader its archive and then load the entry table once; later lookups use that table and need
 * no lock. Entry data flows through Stream, on which Read and ReadChunks are built, and its libzip
 * calls hold the reader's mutex because one archive handle cannot be used by several threads at
 * once. A Stream points back at its reader and its entry, so both must outlive it.
 */
#include "engine/io/ZipReader.h"

#include <zip.h>

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace engine {

namespace {

std::string LibzipMessage(zip_error_t* error) {
    // Copied before zip_error_fini, which may free the text that zip_error_strerror returned.
    std::string message = zip_error_strerror(error);
    zip_error_fini(error);
    return message;
}

[[noreturn]] void FailOpen(const std::filesystem::path& path, const std::string& reason) {
    throw std::runtime_error("cannot open zip file '" + path.string() + "': " + reason);
}

}  // namespace

std::unique_ptr<ZipReader> ZipReader::Open(const std::filesystem::path& path) {
    // libzip takes an empty file for an empty archive; for us it is a broken download.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0)
        FailOpen(path, "Not a zip archive (empty file)");

    zip_error_t error;
    zip_error_init(&error);
    // Opening through a source keeps the system's reason (permission, missing file) in the error.
    zip_source_t* source = zip_source_file_create(path.c_str(), 0, -1, &error);
    if (!source) FailOpen(path, LibzipMessage(&error));
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        // libzip takes over the source only when opening succeeds, so after a failure it has to be
        // freed here.
        zip_source_free(source);
        FailOpen(path, LibzipMessage(&error));
    }
    zip_error_fini(&error);
    // From here the reader owns the archive, so a throw in LoadEntries still closes it through the
    // destructor.
    std::unique_ptr<ZipReader> reader(new ZipReader(path, archive));
    reader->LoadEntries();
    return reader;
}

std::unique_ptr<ZipReader> ZipReader::OpenBytes(std::vector<uint8_t> bytes,
                                                const std::filesystem::path& name) {
    if (bytes.empty()) FailOpen(name, "Not a zip archive (empty file)");
    std::unique_ptr<ZipReader> reader(new ZipReader(name, nullptr));
    // The bytes move into the reader first because the source refers to them without copying; the
    // 0 passed below tells libzip not to free them. They must not change while the archive is
    // open.
    reader->bytes_ = std::move(bytes);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(reader->bytes_.data(), reader->bytes_.size(), 0, &error);
    if (!source) FailOpen(name, LibzipMessage(&error));
    reader->archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!reader->archive_) {
        zip_source_free(source);
        FailOpen(name, LibzipMessage(&error));
    }
    zip_error_fini(&error);
    reader->LoadEntries();
    return reader;
}

ZipReader::ZipReader(std::filesystem::path path, zip_t* archive)
    : path_(std::move(path)), archive_(archive) {}

ZipReader::~ZipReader() {
    // Discarding closes the archive without writing anything. The pointer is null when OpenBytes
    // fails before the archive is opened.
    if (archive_) zip_discard(archive_);
}

void ZipReader::LoadEntries() {
    zip_int64_t count = zip_get_num_entries(archive_, 0);
    entries_.reserve(static_cast<size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0)
            FailOpen(path_, zip_strerror(archive_));
        ZipEntry entry;
        entry.index = static_cast<uint64_t>(i);
        entry.name = st.name ? st.name : "";
        // The valid bits tell which fields libzip filled in; a field without its bit is not read
        // and counts as 0.
        entry.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        entry.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        entry.method = (st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : 0;
        entry.isDirectory = !entry.name.empty() && entry.name.back() == '/';
        // Records the position the entry is about to take, before its name is moved away. emplace
        // leaves an existing key alone: for a name at positions 0 and 3, Find returns the entry at
        // 0.
        byName_.emplace(entry.name, entries_.size());
        entries_.push_back(std::move(entry));
    }
}

const ZipEntry* ZipReader::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &entries_[it->second];
}

std::string ZipReader::EntryError(const ZipEntry& entry, std::string_view reason) const {
    return "cannot read '" + entry.name + "' from zip file '" + path_.string() +
           "': " + std::string(reason);
}

ZipReader::Stream ZipReader::OpenStream(const ZipEntry& entry) const {
    std::lock_guard lock(mutex_);
    zip_file_t* file = zip_fopen_index(archive_, entry.index, 0);
    if (!file) throw std::runtime_error(EntryError(entry, zip_strerror(archive_)));
    // Constructed directly as the caller's object, so no temporary Stream is destroyed under the
    // lock, which its destructor would try to take again.
    return Stream(*this, entry, file);
}

ZipReader::Stream::Stream(const ZipReader& reader, const ZipEntry& entry, zip_file_t* file)
    : reader_(&reader), entry_(&entry), file_(file) {}

// Leaves the other stream without a file, so that just one of them closes it; a moved-from stream
// must not be read.
ZipReader::Stream::Stream(Stream&& other) noexcept
    : reader_(other.reader_),
      entry_(other.entry_),
      file_(std::exchange(other.file_, nullptr)),
      delivered_(other.delivered_) {}

ZipReader::Stream::~Stream() {
    if (!file_) return;
    std::lock_guard lock(reader_->mutex_);
    zip_fclose(file_);
}

size_t ZipReader::Stream::Read(std::span<uint8_t> buffer) {
    std::lock_guard lock(reader_->mutex_);
    zip_int64_t n = zip_fread(file_, buffer.data(), buffer.size());
    if (n < 0) throw std::runtime_error(reader_->EntryError(*entry_, zip_file_strerror(file_)));
    // For an entry recorded as 100 bytes whose data ends after 60, the next call gets 0 and throws
    // below instead of reporting a normal end.
    delivered_ += static_cast<uint64_t>(n);
    // A stored entry cut short ends early without a CRC check; the size in the directory is
    // what the archive promised.
    if (n == 0 && !buffer.empty() && delivered_ != entry_->size)
        throw std::runtime_error(reader_->EntryError(*entry_, "entry data is truncated"));
    return static_cast<size_t>(n);
}

std::vector<uint8_t> ZipReader::Read(const ZipEntry& entry) const {
    // The recorded size comes from the archive, so memory grows with the data actually read
    // rather than with whatever a damaged or hostile directory claims.
    constexpr uint64_t kStep = 16 * 1024 * 1024;
    std::vector<uint8_t> data;
    Stream stream = OpenStream(entry);
    while (data.size() < entry.size) {
        size_t filled = data.size();
        data.resize(filled + std::min(entry.size - filled, kStep));
        // The read runs before the outer resize, so it fills the enlarged vector, which is then
        // cut to what arrived. With full reads, an entry of 40 MiB takes steps of 16, 16 and 8
        // MiB. An early end cannot loop forever, since Stream::Read throws on it.
        data.resize(filled + stream.Read(std::span(data).subspan(filled)));
    }
    // Reading one byte past the promised size both proves the end and lets libzip check the CRC.
    uint8_t extra;
    if (stream.Read(std::span(&extra, 1)) != 0)
        throw std::runtime_error(EntryError(entry, "entry is longer than its recorded size"));
    return data;
}

std::vector<uint8_t> ZipReader::Read(std::string_view name) const {
    const ZipEntry* entry = Find(name);
    if (!entry)
        throw std::runtime_error("no entry '" + std::string(name) + "' in zip file '" +
                                 path_.string() + "'");
    return Read(*entry);
}

void ZipReader::ReadChunks(const ZipEntry& entry, const Sink& sink, size_t chunkSize) const {
    // A size of 0 is raised to 1, as an empty buffer would read 0 bytes and look like the end. The
    // sink may already have received pieces when an error is thrown, so its output is complete
    // only once this returns.
    std::vector<uint8_t> chunk(std::max<size_t>(chunkSize, 1));
    Stream stream = OpenStream(entry);
    while (size_t n = stream.Read(chunk)) sink(std::span<const uint8_t>(chunk.data(), n));
}

}  // namespace engine
