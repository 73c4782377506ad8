/*
 * Creates a file under a name that must still be free and fills it, answering Written only after
 * the bytes are synced and the handle closed without error.
 */
#include "engine/platform/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine::platform {

NewFileOutcome WriteNewFile(const std::filesystem::path& path, std::string_view bytes, std::string& why) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return NewFileOutcome::Taken;
        why = std::strerror(errno);
        return NewFileOutcome::Failed;
    }
    // Holds the first error met: it ends the loop and skips the sync, and a failing close does not
    // replace it.
    int error = 0;
    for (size_t done = 0; done < bytes.size() && error == 0;) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n == 0)
            error = EIO;
        else if (errno != EINTR)
            error = errno;
    }
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0) return NewFileOutcome::Written;
    // O_EXCL means this call created the name, so a partial file goes and a retry does not meet
    // Taken.
    unlink(path.c_str());
    why = std::strerror(error);
    return NewFileOutcome::Failed;
}

bool CanCreateFilesIn(const std::filesystem::path& folder) {
    return access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace engine::platform
