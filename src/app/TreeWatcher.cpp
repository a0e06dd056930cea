#include "app/TreeWatcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kMask = IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                           IN_MOVED_TO | IN_ATTRIB;

bool Hidden(const fs::path& p) {
    std::string name = p.filename().string();
    return !name.empty() && name[0] == '.';
}

}  // namespace

TreeWatcher::TreeWatcher(fs::path root) : root_(std::move(root)) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0)
        throw std::runtime_error("cannot watch " + root_.string() + ": " + std::strerror(errno));
    Watch(root_);
}

TreeWatcher::~TreeWatcher() {
    if (fd_ >= 0) ::close(fd_);
}

void TreeWatcher::Watch(const fs::path& dir) {
    int wd = ::inotify_add_watch(fd_, dir.c_str(), kMask);
    if (wd < 0) {
        if (dir == root_)
            throw std::runtime_error("cannot watch " + dir.string() + ": " + std::strerror(errno));
        return;  // a folder removed again before it could be watched
    }
    dirs_[wd] = dir;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_directory(ec) && !Hidden(entry.path())) Watch(entry.path());
}

std::vector<fs::path> TreeWatcher::Poll() {
    std::vector<fs::path> changed;
    alignas(inotify_event) char buf[16384];
    while (true) {
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) break;  // EAGAIN: nothing more has arrived
        for (char* p = buf; p < buf + n;) {
            auto* event = reinterpret_cast<inotify_event*>(p);
            p += sizeof(inotify_event) + event->len;
            auto dir = dirs_.find(event->wd);
            if (event->mask & IN_IGNORED) {
                if (dir != dirs_.end()) dirs_.erase(dir);
                continue;
            }
            if (dir == dirs_.end() || event->len == 0) continue;
            fs::path path = dir->second / event->name;
            if (Hidden(path)) continue;
            if ((event->mask & (IN_CREATE | IN_MOVED_TO)) && (event->mask & IN_ISDIR)) Watch(path);
            changed.push_back(path);
        }
    }
    return changed;
}

}  // namespace app
