#pragma once

#include <filesystem>
#include <map>
#include <vector>

namespace app {

// Tells which files changed below a folder, without blocking: the kernel queues the changes
// (inotify) and each Poll takes what has arrived. Folders created later are watched as they
// appear. Hidden entries (a leading '.': editors' swap files, generated folders) are ignored.
class TreeWatcher {
public:
    // Throws std::runtime_error naming the folder when it cannot be watched.
    explicit TreeWatcher(std::filesystem::path root);
    ~TreeWatcher();
    TreeWatcher(const TreeWatcher&) = delete;
    TreeWatcher& operator=(const TreeWatcher&) = delete;

    // The paths changed, created, removed or renamed since the last call, in arrival order.
    std::vector<std::filesystem::path> Poll();

private:
    void Watch(const std::filesystem::path& dir);

    std::filesystem::path root_;
    int fd_ = -1;
    std::map<int, std::filesystem::path> dirs_;
};

}  // namespace app
