#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ZipReader;

// The installed application package: a folder, or a zip file with the same layout
// (assets/, resources/, scenes/, build-settings.json). The asset directory of a zip package is
// addressed as "jar:file://<zip>!/assets", exactly as a phone names it, so readers that check
// for "://" take the web-request path.
class Package {
public:
    // Throws std::runtime_error naming the path when it is neither a folder nor a zip file.
    static std::shared_ptr<Package> Open(const std::filesystem::path& path);

    static void SetCurrent(std::shared_ptr<Package> package);
    // The package the host runs from; null until set.
    static Package* Current();

    ~Package();

    bool IsZip() const;
    const std::filesystem::path& Path() const;
    // "<folder>/assets" for a folder, "jar:file://<zip>!/assets" for a zip package.
    std::string AssetDirectory() const;

    // Paths are relative to the package root, with '/' separators ("scenes/0.json").
    bool Exists(std::string_view relative) const;
    // Throws std::runtime_error naming the package and the path when missing or unreadable.
    std::vector<uint8_t> ReadFile(std::string_view relative) const;
    std::string ReadText(std::string_view relative) const;
    // Files below `relative` (recursive), as package-relative paths in sorted order.
    std::vector<std::string> List(std::string_view relative) const;

    // Reads "jar:file://<zip>!/<entry>", "file://<path>" or a plain path. Throws
    // std::runtime_error naming the URL.
    static std::vector<uint8_t> ReadUrl(const std::string& url);
    // As ReadUrl, but hands the content to `sink` piece by piece, for files too large to hold
    // at once. Returns the number of bytes delivered. Exceptions thrown by `sink` pass through.
    using Sink = std::function<void(std::span<const uint8_t>)>;
    static uint64_t StreamUrl(const std::string& url, const Sink& sink);
    static bool IsJarUrl(std::string_view url);

private:
    Package() = default;
    std::filesystem::path path_;
    std::unique_ptr<ZipReader> zip_;
    // The zip's file entries (no folders), sorted, so that folder queries are range lookups.
    std::vector<std::string> zipFiles_;
};

}  // namespace engine
