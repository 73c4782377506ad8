#include "engine/platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/platform/own_file.h"

namespace engine {

FileLock::~FileLock() { Release(); }

namespace {

// The holder's process id is written over the start of the file, padded to this many characters
// and a line's end, rather than after emptying it: the file is only ever written, never cut short.
constexpr size_t kIdWidth = 20;

bool WriteId(int fd, const std::string& id) {
    std::string text = id;
    text.resize(kIdWidth, ' ');
    text += '\n';
    return ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

}  // namespace

void FileLock::Release() {
    if (handle_ < 0) return;
    // The id goes with the lock, so that a later holder that writes none is not named by it.
    if (writable_) WriteId(handle_, "");
    ::close(handle_);
    handle_ = -1;
}

FileLock::Outcome FileLock::Take(const std::filesystem::path& file, std::string& detail) {
    Release();
    // Never through a symbolic link, nor into another kind of file. A lock file in a folder made
    // read-only since it was created still locks through a read-only handle; only the process id
    // cannot be written then.
    bool writable = false;
    int fd = platform::OpenOwnFileHandle(file, writable, detail);
    if (fd < 0) return Outcome::Failed;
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
    // The id only helps a refused process name the holder; the lock holds without it.
    if (writable) WriteId(fd, std::to_string(::getpid()));
    writable_ = writable;
    handle_ = fd;
    detail.clear();
    return Outcome::Taken;
}

}  // namespace engine
