#include "engine/platform/own_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine::platform {

namespace {

// Opens `file` with `flags` without following a symbolic link at its end and without waiting on a
// pipe that nobody reads, and keeps the handle only for a plain file of one name. `openError` is the
// system's error when the file could not be opened at all.
int OpenPlain(const std::filesystem::path& file, int flags, std::string& why, int* openError = nullptr) {
    int fd = ::open(file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (openError) *openError = errno;
        // ENXIO: a pipe that nobody reads, or a device without its driver.
        why = errno == ELOOP   ? "it is a symbolic link, which is not followed"
              : errno == ENXIO ? "it is not a plain file"
                               : std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = "it is not a plain file";
    } else if (st.st_nlink > 1) {
        why = "it has other names (hard links), which are not written through";
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        why = std::strerror(errno);
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

}  // namespace

std::FILE* OpenOwnFile(const std::filesystem::path& file, OwnFileWrite mode, std::string* why) {
    std::string reason;
    const bool append = mode == OwnFileWrite::Append;
    int fd = OpenPlain(file, O_WRONLY | O_CREAT | (append ? O_APPEND : 0), reason);
    // Emptied only once it is known to be the plain file it should be.
    if (fd >= 0 && !append && ::ftruncate(fd, 0) != 0) {
        reason = std::strerror(errno);
        ::close(fd);
        fd = -1;
    }
    std::FILE* stream = fd >= 0 ? ::fdopen(fd, append ? "a" : "w") : nullptr;
    if (fd >= 0 && !stream) {
        reason = std::strerror(errno);
        ::close(fd);
    }
    if (!stream && why) *why = reason;
    return stream;
}

int OpenOwnFileHandle(const std::filesystem::path& file, bool& writable, std::string& why) {
    int error = 0;
    int fd = OpenPlain(file, O_RDWR | O_CREAT, why, &error);
    writable = fd >= 0;
    // A file in a folder made read-only since it was created can still be read.
    if (fd < 0 && (error == EACCES || error == EROFS)) fd = OpenPlain(file, O_RDONLY, why);
    return fd;
}

}  // namespace engine::platform
