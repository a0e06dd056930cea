#include "host/util/Zip.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/FileUtil.h"
#include "host/util/SafePath.h"

namespace host {

GH_TYPE(Zip, "Zip") {
    t.Static();
}

namespace {

// The fixed part of a local file header; what a sequential reader passes before the data.
constexpr uint64_t kLocalHeaderSize = 30;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string LibzipError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

Archive OpenMemory(std::span<const uint8_t> bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive =
        source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive) {
        std::string text = zip_error_strerror(&error);
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        throw std::runtime_error("cannot read the zip archive in memory: " + text);
    }
    zip_error_fini(&error);
    return Archive(archive);
}

Archive OpenFile(const std::filesystem::path& path) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        throw std::runtime_error("cannot read the zip archive '" + path.string() +
                                 "': " + LibzipError(code));
    return Archive(archive);
}

using RangeReader = std::function<std::vector<uint8_t>(uint64_t offset, uint64_t size)>;

uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The entry names exactly as the central directory stores them. The zip library shows a NUL
// inside a name as a space, and a name that hides a NUL must be refused, not renamed. Empty
// when the directory cannot be read this way (zip64, damage); the library then has the say.
std::vector<std::string> RawNames(uint64_t length, const RangeReader& read) {
    constexpr uint64_t kEndSize = 22;
    constexpr uint64_t kMaxComment = 65535;
    if (length < kEndSize) return {};
    uint64_t tailStart = length > kEndSize + kMaxComment ? length - kEndSize - kMaxComment : 0;
    std::vector<uint8_t> tail = read(tailStart, length - tailStart);
    if (tail.size() < kEndSize) return {};
    for (size_t at = tail.size() - kEndSize + 1; at-- > 0;) {
        if (Le32(&tail[at]) != 0x06054b50) continue;
        uint16_t count = Le16(&tail[at + 10]);
        uint32_t size = Le32(&tail[at + 12]);
        uint32_t offset = Le32(&tail[at + 16]);
        if (offset == 0xFFFFFFFF || static_cast<uint64_t>(offset) + size > length) return {};
        std::vector<uint8_t> dir = read(offset, size);
        std::vector<std::string> names;
        size_t p = 0;
        for (uint16_t i = 0; i < count; ++i) {
            if (p + 46 > dir.size() || Le32(&dir[p]) != 0x02014b50) return {};
            size_t nameLength = Le16(&dir[p + 28]);
            size_t skip = 46 + nameLength + Le16(&dir[p + 30]) + Le16(&dir[p + 32]);
            if (p + skip > dir.size()) return {};
            names.emplace_back(reinterpret_cast<const char*>(&dir[p + 46]), nameLength);
            p += skip;
        }
        return names;
    }
    return {};
}

class Unpacker {
public:
    Unpacker(zip_t* archive, std::string label, uint64_t length, std::vector<std::string> rawNames,
             std::string target, const Zip::Action& action, size_t buffSize)
        : archive_(archive),
          rawNames_(std::move(rawNames)),
          label_(std::move(label)),
          length_(std::max<uint64_t>(length, 1)),
          target_(std::move(target)),
          action_(action),
          buffer_(std::max<size_t>(buffSize, 1)) {}

    void Run() {
        zip_int64_t count = zip_get_num_entries(archive_, 0);
        for (zip_int64_t i = 0; i < count; ++i)
            if (!Entry(static_cast<zip_uint64_t>(i))) return;
    }

private:
    // False once an entry ends the unpacking.
    bool Entry(zip_uint64_t index) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive_, index, ZIP_FL_ENC_RAW, &st) != 0) Fail("entry", archive_);
        std::string name = st.name ? st.name : "";
        std::replace(name.begin(), name.end(), '\\', '/');
        std::string filePart = name.substr(name.find_last_of('/') + 1);
        if (!filePart.empty()) {
            if (st.comp_size == 0) return false;
            if (index < rawNames_.size() && rawNames_[index].find('\0') != std::string::npos) {
                engine::Log::Error("refused zip entry '" + SafePath::Printable(name) + "' in " +
                                   label_ + ": the name holds a NUL byte");
            } else {
                Write(index, name);
            }
        }
        position_ += kLocalHeaderSize + name.size() + st.comp_size;
        if (action_) action_(static_cast<float>(std::min(position_, length_)) / length_);
        return true;
    }

    void Write(zip_uint64_t index, const std::string& name) {
        std::string why = SafePath::Refusal(name);
        if (why.empty() && IsSymlink(index)) why = "the entry is a symbolic link";
        if (!why.empty()) {
            engine::Log::Error("refused zip entry '" + SafePath::Printable(name) + "' in " +
                               label_ + ": " + why);
            return;
        }
        std::filesystem::path path = target_ + name;
        engine::file::CreateDirectories(path.parent_path());
        std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive_, index, 0));
        if (!entry) Fail(name, archive_);
        engine::file::PartFile out(path);
        for (;;) {
            zip_int64_t n = zip_fread(entry.get(), buffer_.data(), buffer_.size());
            if (n < 0) Fail(name, entry.get());
            if (n == 0) break;
            out.Write(std::span(buffer_.data(), static_cast<size_t>(n)));
        }
        out.Commit();
    }

    // A link's target could lead the next entry out of the folder; links are not content.
    bool IsSymlink(zip_uint64_t index) {
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive_, index, 0, &system, &attributes) != 0)
            return false;
        return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
    }

    [[noreturn]] void Fail(const std::string& name, zip_t* archive) {
        throw std::runtime_error("cannot read '" + name + "' from " + label_ + ": " +
                                 zip_strerror(archive));
    }
    [[noreturn]] void Fail(const std::string& name, zip_file_t* file) {
        throw std::runtime_error("cannot read '" + name + "' from " + label_ + ": " +
                                 zip_file_strerror(file));
    }

    zip_t* archive_;
    std::vector<std::string> rawNames_;
    std::string label_;
    uint64_t length_;
    std::string target_;
    const Zip::Action& action_;
    std::vector<uint8_t> buffer_;
    uint64_t position_ = 0;
};

}  // namespace

void Zip::UnZipDirectory(std::span<const uint8_t> stream, const std::string& unZipDirecotyPath,
                         const Action& action, size_t buffSize) {
    Archive archive = OpenMemory(stream);
    std::vector<std::string> raw = RawNames(stream.size(), [&](uint64_t offset, uint64_t size) {
        auto piece = stream.subspan(offset, size);
        return std::vector<uint8_t>(piece.begin(), piece.end());
    });
    Unpacker(archive.get(), "the zip archive in memory", stream.size(), std::move(raw),
             unZipDirecotyPath, action, buffSize)
        .Run();
}

void Zip::UnZipDirectory(const std::filesystem::path& archivePath,
                         const std::string& unZipDirecotyPath, const Action& action,
                         size_t buffSize) {
    Archive archive = OpenFile(archivePath);
    std::error_code ec;
    uint64_t length = std::filesystem::file_size(archivePath, ec);
    if (ec) length = 0;
    std::ifstream in(archivePath, std::ios::binary);
    std::vector<std::string> raw = RawNames(length, [&](uint64_t offset, uint64_t size) {
        std::vector<uint8_t> piece(size);
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(size));
        piece.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
        return piece;
    });
    Unpacker(archive.get(), "zip archive '" + archivePath.string() + "'", length, std::move(raw),
             unZipDirecotyPath, action, buffSize)
        .Run();
}

}  // namespace host
