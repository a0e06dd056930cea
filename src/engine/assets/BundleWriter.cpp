/*
 * Collects asset records with their payloads and packs them into one zip whose bytes depend only
 * on what was added. Add merely stores; Write does the checking, first for clashing entry names
 * and then by running the table of contents through the reader's own parser. Only then does
 * MemoryZip build the archive in memory, and the target file is touched last, once the finished
 * bytes exist. A failure in any earlier step therefore leaves an existing bundle as it was.
 */
#include "engine/assets/BundleWriter.h"

#include <zip.h>

#include <memory>
#include <set>
#include <stdexcept>

#include "engine/assets/AssetBundle.h"
#include "engine/io/FileUtil.h"

namespace engine {
namespace {

using json = nlohmann::ordered_json;

constexpr char kTableOfContents[] = "bundle.json";
// DOS date of 1980-01-01 (year 0, month 1, day 1) at 00:00.
constexpr zip_uint16_t kDosDate = (1 << 5) | 1;
constexpr zip_uint16_t kDosTime = 0;
// The upper 16 bits of the attributes hold the Unix mode, here a regular file with permissions
// 644.
constexpr zip_uint32_t kRegularFile = 0100644u << 16;

[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& what) {
    throw std::runtime_error(file.string() + ": " + what);
}

// Keys come out in the order they are inserted here, so reordering these lines changes the bytes
// of every bundle. An empty path or subasset list is left out altogether.
json RecordJson(const BundleAssetRecord& record) {
    json j = {{"name", record.name}, {"type", record.type}, {"entry", record.entry}};
    if (!record.path.empty()) j["path"] = record.path;
    j["meta"] = record.meta;
    if (!record.subassets.empty()) {
        json subs = json::array();
        for (const auto& sub : record.subassets)
            subs.push_back({{"name", sub.name}, {"type", sub.type}, {"meta", sub.meta}});
        j["subassets"] = std::move(subs);
    }
    return j;
}

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct SourceFreer {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// The archive is built in memory and written in one piece, so the file on disk is either the
// old bundle or the whole new one.
class MemoryZip {
public:
    explicit MemoryZip(const std::filesystem::path& file) : file_(file) {
        zip_error_t error;
        zip_error_init(&error);
        buffer_.reset(zip_source_buffer_create(nullptr, 0, 0, &error));
        if (!buffer_) Fail(file_, zip_error_strerror(&error));
        // The archive takes the source over; the extra reference lets the bytes outlive it.
        zip_source_keep(buffer_.get());
        archive_.reset(zip_open_from_source(buffer_.get(), ZIP_CREATE | ZIP_TRUNCATE, &error));
        if (!archive_) {
            // A failed open does not take the source, so the extra reference is dropped here;
            // `buffer_` releases its own as the exception unwinds.
            zip_source_free(buffer_.get());
            std::string reason = zip_error_strerror(&error);
            zip_error_fini(&error);
            Fail(file_, reason);
        }
        zip_error_fini(&error);
    }

    // `bytes` must stay alive until Finish.
    void Add(const std::string& name, std::span<const uint8_t> bytes) {
        zip_t* za = archive_.get();
        // The final 0 leaves the bytes with the caller. libzip reads them only when the archive is
        // closed.
        zip_source_t* source = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
        zip_int64_t index = source ? zip_file_add(za, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // The archive owns the source only after a successful add; until then it has to be
            // freed here.
            if (source) zip_source_free(source);
            Fail(file_, "cannot add '" + name + "': " + zip_strerror(za));
        }
        auto i = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(za, i, ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_dostime(za, i, kDosTime, kDosDate, 0) != 0 ||
            zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, kRegularFile) != 0)
            Fail(file_, "cannot add '" + name + "': " + zip_strerror(za));
    }

    // Can be called once, since it gives up the archive.
    std::vector<uint8_t> Finish() {
        if (zip_close(archive_.get()) != 0)
            Fail(file_, std::string("cannot build archive: ") + zip_strerror(archive_.get()));
        // A successful zip_close has already freed the archive, so the pointer is released to keep
        // ZipCloser from freeing it again. After a failed close the archive is still held and gets
        // discarded.
        archive_.release();
        zip_source_t* source = buffer_.get();
        zip_stat_t st;
        if (zip_source_stat(source, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
            zip_source_open(source) != 0)
            Fail(file_, "cannot read the built archive");
        std::vector<uint8_t> bytes(st.size);
        zip_int64_t n = zip_source_read(source, bytes.data(), bytes.size());
        zip_source_close(source);
        if (n < 0 || static_cast<zip_uint64_t>(n) != st.size)
            Fail(file_, "cannot read the built archive");
        return bytes;
    }

private:
    std::filesystem::path file_;
    std::unique_ptr<zip_source_t, SourceFreer> buffer_;
    // Declared after `buffer_` so that it is destroyed first, while the source it uses is still
    // referenced.
    std::unique_ptr<zip_t, ZipCloser> archive_;
};

}  // namespace

// The two vectors run in parallel: records_[i] describes payloads_[i], so they must grow together.
void BundleWriter::Add(BundleAssetRecord record, std::vector<uint8_t> payload) {
    records_.push_back(std::move(record));
    payloads_.push_back(std::move(payload));
}

std::string BundleWriter::TableOfContents(std::span<const BundleAssetRecord> records) {
    json assets = json::array();
    for (const auto& record : records) assets.push_back(RecordJson(record));
    return json{{"format", 1}, {"assets", std::move(assets)}}.dump(2) + "\n";
}

void BundleWriter::Write(const std::filesystem::path& file) const {
    // Starting with the table's own name refuses a payload called "bundle.json" too. The set holds
    // views into `records_`, which does not change during this call.
    std::set<std::string_view> entries{kTableOfContents};
    for (const auto& record : records_)
        if (!entries.insert(record.entry).second)
            Fail(file, "two payloads share the entry '" + record.entry + "'");
    std::string toc;
    // Building the text can throw, for example when a name is not valid UTF-8.
    try {
        toc = TableOfContents(records_);
    } catch (const nlohmann::json::exception& e) {
        Fail(file, std::string("cannot write bundle.json: ") + e.what());
    }
    AssetBundle::ParseTableOfContents(
        toc, file.string(), [&](std::string_view entry) { return entries.contains(entry); });

    // `toc` and `payloads_` both outlive Finish, as MemoryZip::Add requires.
    MemoryZip zip(file);
    zip.Add(kTableOfContents, std::span(reinterpret_cast<const uint8_t*>(toc.data()), toc.size()));
    for (size_t i = 0; i < records_.size(); ++i) zip.Add(records_[i].entry, payloads_[i]);
    file::WriteAtomic(file, zip.Finish());
}

}  // namespace engine
