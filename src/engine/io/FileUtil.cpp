#include "engine/io/FileUtil.h"

#include "engine/io/Fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace engine::file {

namespace {

[[noreturn]] void Fail(std::string_view what, const std::filesystem::path& path) {
    throw std::runtime_error(ErrorText(what, path, errno));
}

template <typename Buffer>
Buffer ReadInto(const std::filesystem::path& path) {
    Buffer buffer;
    // The size is a hint only: files under /proc report 0 and others may grow while read.
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (!ec) buffer.reserve(size);
    ReadChunks(path, [&](std::span<const uint8_t> chunk) {
        buffer.insert(buffer.end(), chunk.begin(), chunk.end());
    });
    return buffer;
}

void WriteFully(int fd, const uint8_t* data, size_t size, const std::filesystem::path& path) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail("cannot write", path);
        data += n;
        size -= static_cast<size_t>(n);
    }
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
    // Unique per process and call, so concurrent writers of one file never share a temporary.
    static std::atomic<unsigned> counter{0};
    auto name = path.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                std::to_string(counter++);
    return path.parent_path() / name;
}

}  // namespace

std::string ErrorText(std::string_view what, const std::filesystem::path& path, int error) {
    return std::string(what) + " '" + path.string() + "': " + std::strerror(error);
}

uint64_t ReadChunks(const std::filesystem::path& path, const Sink& sink, size_t chunkSize) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) Fail("cannot open", path);
    std::vector<uint8_t> chunk(std::max<size_t>(chunkSize, 1));
    uint64_t total = 0;
    for (;;) {
        ssize_t n = ::read(fd.get(), chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail("cannot read", path);
        if (n == 0) return total;
        total += static_cast<uint64_t>(n);
        sink(std::span<const uint8_t>(chunk.data(), static_cast<size_t>(n)));
    }
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
    return ReadInto<std::vector<uint8_t>>(path);
}

std::string ReadText(const std::filesystem::path& path) {
    return ReadInto<std::string>(path);
}

void WriteAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    // Errors name the file the caller asked for; the temporary is ours to clean up.
    auto temporary = TemporaryBeside(path);
    Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (fd.get() < 0) Fail("cannot create", path);
    try {
        WriteFully(fd.get(), bytes.data(), bytes.size(), path);
        if (::fsync(fd.get()) != 0) Fail("cannot write", path);
        if (fd.Close() != 0) Fail("cannot write", path);
        if (::rename(temporary.c_str(), path.c_str()) != 0) Fail("cannot replace", path);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // The rename is only durable once the folder entry is on disk as well.
    auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

void WriteAtomic(const std::filesystem::path& path, std::string_view text) {
    WriteAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

namespace {
constexpr size_t kPartBuffer = 256 * 1024;
}  // namespace

PartFile::PartFile(const std::filesystem::path& path)
    : path_(path), part_(path.string() + ".part") {
    fd_ = ::open(part_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) Fail("cannot create", part_);
    buffer_.reserve(kPartBuffer);
}

PartFile::~PartFile() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(part_.c_str());
}

void PartFile::Write(std::span<const uint8_t> bytes) {
    if (buffer_.size() + bytes.size() > kPartBuffer) Flush();
    if (bytes.size() >= kPartBuffer) {
        WriteFully(fd_, bytes.data(), bytes.size(), part_);
        return;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void PartFile::Flush() {
    WriteFully(fd_, buffer_.data(), buffer_.size(), part_);
    buffer_.clear();
}

void PartFile::Commit() {
    Flush();
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(part_.c_str());
        throw std::runtime_error(ErrorText("cannot write", part_, error));
    }
    if (::rename(part_.c_str(), path_.c_str()) != 0) {
        int error = errno;
        ::unlink(part_.c_str());
        throw std::runtime_error(ErrorText("cannot replace", path_, error));
    }
}

void CreateDirectories(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec)
        throw std::runtime_error("cannot create folder '" + path.string() + "': " + ec.message());
}

}  // namespace engine::file
