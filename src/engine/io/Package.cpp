#include "engine/io/Package.h"

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "engine/io/FileUtil.h"
#include "engine/io/ZipReader.h"

namespace engine {

namespace {

constexpr std::string_view kJarPrefix = "jar:";
constexpr std::string_view kFilePrefix = "file://";

std::shared_ptr<Package>& CurrentPackage() {
    static std::shared_ptr<Package> current;
    return current;
}

// Package-relative paths come from scripts and settings; "a//b", "./a" and "a/" name the same
// file as "a/b" and "a", and anything that climbs out of the package names nothing.
std::optional<std::string> Normalize(std::string_view relative) {
    std::filesystem::path path(relative);
    if (path.is_absolute()) return std::nullopt;
    std::string normal = path.lexically_normal().generic_string();
    if (normal == "." || normal.empty()) return std::string();
    if (normal == ".." || normal.starts_with("../")) return std::nullopt;
    if (normal.back() == '/') normal.pop_back();
    return normal;
}

std::string OutsidePackage(std::string_view relative, const std::filesystem::path& package) {
    return "'" + std::string(relative) + "' is outside package '" + package.string() + "'";
}

// The first sorted name at or after `prefix`, and the end of the names that start with it.
auto PrefixRange(const std::vector<std::string>& names, const std::string& prefix) {
    auto first = std::lower_bound(names.begin(), names.end(), prefix);
    auto last = first;
    while (last != names.end() && last->starts_with(prefix)) ++last;
    return std::pair(first, last);
}

struct UrlTarget {
    std::filesystem::path file;
    std::optional<std::string> entry;
};

// URLs are built by joining a package's asset directory with relative names, never
// percent-encoded, so they are taken literally: a '%' in a file name stays a '%'.
UrlTarget ParseUrl(std::string_view url) {
    if (url.starts_with(kJarPrefix)) {
        std::string_view rest = url.substr(kJarPrefix.size());
        if (!rest.starts_with(kFilePrefix))
            throw std::runtime_error("only jar:file:// URLs are supported");
        rest.remove_prefix(kFilePrefix.size());
        size_t bang = rest.find("!/");
        if (bang == std::string_view::npos) throw std::runtime_error("no '!/' after the zip path");
        return {std::filesystem::path(rest.substr(0, bang)), std::string(rest.substr(bang + 2))};
    }
    if (url.starts_with(kFilePrefix))
        return {std::filesystem::path(url.substr(kFilePrefix.size())), std::nullopt};
    return {std::filesystem::path(url), std::nullopt};
}

// Readers of jar: URLs open the same few archives over and over, so opened archives are kept.
// An archive replaced on disk (after an update) is noticed by its size and time and reopened.
class ZipCache {
public:
    std::shared_ptr<const ZipReader> Get(const std::filesystem::path& file) {
        std::error_code timeError, sizeError;
        auto time = std::filesystem::last_write_time(file, timeError);
        auto size = std::filesystem::file_size(file, sizeError);
        bool unknown = timeError || sizeError;
        std::lock_guard lock(mutex_);
        auto& slot = readers_[file.string()];
        if (!slot.reader || unknown || slot.time != time || slot.size != size) {
            slot.reader = ZipReader::Open(file);
            slot.time = time;
            slot.size = size;
        }
        return slot.reader;
    }

private:
    struct Slot {
        std::shared_ptr<const ZipReader> reader;
        std::filesystem::file_time_type time;
        uintmax_t size = 0;
    };
    std::mutex mutex_;
    std::map<std::string, Slot> readers_;
};

ZipCache& Zips() {
    static ZipCache cache;
    return cache;
}

const ZipEntry& FindUrlEntry(const ZipReader& zip, const std::string& name) {
    const ZipEntry* entry = zip.Find(name);
    if (!entry) {
        auto normal = Normalize(name);
        if (normal) entry = zip.Find(*normal);
    }
    if (!entry || entry->isDirectory)
        throw std::runtime_error("no file '" + name + "' in zip file '" + zip.Path().string() +
                                 "'");
    return *entry;
}

template <typename Read>
auto ReadNamingUrl(const std::string& url, Read read) {
    try {
        return read(ParseUrl(url));
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot read URL '" + url + "': " + e.what());
    }
}

}  // namespace

std::shared_ptr<Package> Package::Open(const std::filesystem::path& path) {
    std::shared_ptr<Package> package(new Package());
    std::error_code ec;
    package->path_ = std::filesystem::absolute(path, ec);
    if (ec) package->path_ = path;
    if (std::filesystem::is_directory(package->path_, ec)) return package;
    if (!std::filesystem::exists(package->path_, ec))
        throw std::runtime_error("no package at '" + path.string() +
                                 "': neither a folder nor a zip file exists there");
    try {
        package->zip_ = ZipReader::Open(package->path_);
    } catch (const std::exception& e) {
        throw std::runtime_error("package '" + path.string() +
                                 "' is neither a folder nor a readable zip file: " + e.what());
    }
    for (const ZipEntry& entry : package->zip_->Entries())
        if (!entry.isDirectory) package->zipFiles_.push_back(entry.name);
    std::sort(package->zipFiles_.begin(), package->zipFiles_.end());
    return package;
}

Package::~Package() = default;

void Package::SetCurrent(std::shared_ptr<Package> package) {
    CurrentPackage() = std::move(package);
}

Package* Package::Current() {
    return CurrentPackage().get();
}

bool Package::IsZip() const {
    return zip_ != nullptr;
}

const std::filesystem::path& Package::Path() const {
    return path_;
}

std::string Package::AssetDirectory() const {
    if (IsZip())
        return std::string(kJarPrefix) + std::string(kFilePrefix) + path_.string() + "!/assets";
    return (path_ / "assets").string();
}

bool Package::Exists(std::string_view relative) const {
    auto name = Normalize(relative);
    if (!name) return false;
    if (!IsZip()) {
        std::error_code ec;
        return std::filesystem::exists(path_ / *name, ec);
    }
    if (name->empty() || zip_->Find(*name) || zip_->Find(*name + "/")) return true;
    auto [first, last] = PrefixRange(zipFiles_, *name + "/");
    return first != last;
}

std::vector<uint8_t> Package::ReadFile(std::string_view relative) const {
    auto name = Normalize(relative);
    if (!name) throw std::runtime_error(OutsidePackage(relative, path_));
    if (!IsZip()) return file::ReadAll(path_ / *name);
    const ZipEntry* entry = zip_->Find(*name);
    if (!entry || entry->isDirectory)
        throw std::runtime_error("no file '" + std::string(relative) + "' in package '" +
                                 path_.string() + "'");
    return zip_->Read(*entry);
}

std::string Package::ReadText(std::string_view relative) const {
    auto bytes = ReadFile(relative);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> Package::List(std::string_view relative) const {
    auto name = Normalize(relative);
    if (!name) throw std::runtime_error(OutsidePackage(relative, path_));
    std::string prefix = name->empty() ? std::string() : *name + "/";
    if (IsZip()) {
        auto [first, last] = PrefixRange(zipFiles_, prefix);
        return std::vector<std::string>(first, last);
    }
    std::vector<std::string> files;
    std::error_code ec;
    auto folder = path_ / *name;
    if (!std::filesystem::is_directory(folder, ec)) return files;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec))
            files.push_back(it->path().lexically_relative(path_).generic_string());
    }
    if (ec) throw std::runtime_error("cannot list '" + folder.string() + "': " + ec.message());
    std::sort(files.begin(), files.end());
    return files;
}

bool Package::IsJarUrl(std::string_view url) {
    return url.starts_with(kJarPrefix);
}

std::vector<uint8_t> Package::ReadUrl(const std::string& url) {
    return ReadNamingUrl(url, [](const UrlTarget& target) {
        if (!target.entry) return file::ReadAll(target.file);
        auto zip = Zips().Get(target.file);
        return zip->Read(FindUrlEntry(*zip, *target.entry));
    });
}

uint64_t Package::StreamUrl(const std::string& url, const Sink& sink) {
    // The sink's own failures (a full disk while copying) are the caller's to describe, so
    // they leave unchanged rather than as a read error of the URL.
    std::exception_ptr sinkError;
    Sink guarded = [&](std::span<const uint8_t> chunk) {
        try {
            sink(chunk);
        } catch (...) {
            sinkError = std::current_exception();
            throw;
        }
    };
    try {
        return ReadNamingUrl(url, [&](const UrlTarget& target) -> uint64_t {
            if (!target.entry) return file::ReadChunks(target.file, guarded);
            auto zip = Zips().Get(target.file);
            const ZipEntry& entry = FindUrlEntry(*zip, *target.entry);
            zip->ReadChunks(entry, guarded);
            return entry.size;
        });
    } catch (...) {
        if (sinkError) std::rethrow_exception(sinkError);
        throw;
    }
}

}  // namespace engine
