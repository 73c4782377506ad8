#include "engine/platform/file_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

// A page is one process with its own copy of the data folder in memory: no other process can
// share the file, and the browser's file system keeps no locks between pages. Holding the file
// open still shows that the folder can be written.
FileLock::~FileLock() {
    Release();
}

void FileLock::Release() {
    if (handle_ < 0) return;
    ::close(handle_);
    handle_ = -1;
}

FileLock::Outcome FileLock::Take(const std::filesystem::path& file, std::string& detail) {
    Release();
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        detail = std::strerror(errno);
        return Outcome::Failed;
    }
    handle_ = fd;
    detail.clear();
    return Outcome::Taken;
}

}  // namespace engine
