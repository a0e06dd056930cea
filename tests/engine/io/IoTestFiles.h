#pragma once

#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace iotest {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gh-io-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

struct ZipItem {
    std::string name;  // a trailing '/' makes a folder entry
    std::string content;
    bool stored = false;  // stored as is rather than deflated
};

// Archives are built at run time so that no binary fixture needs to be kept in the tree.
inline void WriteZip(const std::filesystem::path& file, const std::vector<ZipItem>& items) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("cannot create test zip " + file.string());
    for (const ZipItem& item : items) {
        if (!item.name.empty() && item.name.back() == '/') {
            zip_dir_add(archive, item.name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        zip_source_t* source =
            zip_source_buffer(archive, item.content.data(), item.content.size(), 0);
        zip_int64_t index = zip_file_add(archive, item.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) throw std::runtime_error("cannot add " + item.name + " to test zip");
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 item.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(archive) != 0) throw std::runtime_error("cannot write test zip " + file.string());
}

inline void WriteFile(const std::filesystem::path& file, const std::string& content) {
    std::filesystem::create_directories(file.parent_path());
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot write " + file.string());
    std::fwrite(content.data(), 1, content.size(), out);
    std::fclose(out);
}

// Deterministic bytes that deflate well but not trivially, NUL bytes included.
inline std::string Pattern(size_t size, unsigned seed = 1) {
    std::string bytes(size, '\0');
    unsigned state = seed;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = static_cast<char>((state >> 16) % 17);
    }
    return bytes;
}

}  // namespace iotest
