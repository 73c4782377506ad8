#include "engine/platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

FileLock::~FileLock() { Release(); }

void FileLock::Release() {
    if (handle_ < 0) return;
    // The id goes with the lock, so that a later holder that writes none is not named by it.
    [[maybe_unused]] bool cleared = ::ftruncate(handle_, 0) == 0;
    ::close(handle_);
    handle_ = -1;
}

FileLock::Outcome FileLock::Take(const std::filesystem::path& file, std::string& detail) {
    Release();
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    const bool writable = fd >= 0;
    // A lock file in a folder made read-only since it was created still locks through a read-only
    // descriptor; only the process id cannot be written then.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        detail = std::strerror(errno);
        return Outcome::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        Outcome outcome = Outcome::Failed;
        detail = std::strerror(error);
        if (error == EWOULDBLOCK) {
            outcome = Outcome::HeldElsewhere;
            char holder[32] = {};
            ssize_t n = ::pread(fd, holder, sizeof holder - 1, 0);
            detail.assign(holder, n > 0 ? static_cast<size_t>(n) : 0);
            while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
        }
        ::close(fd);
        return outcome;
    }
    if (writable) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        // The id only helps a refused process name the holder; the lock holds without it.
        [[maybe_unused]] bool written = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) >= 0;
    }
    handle_ = fd;
    detail.clear();
    return Outcome::Taken;
}

}  // namespace engine
