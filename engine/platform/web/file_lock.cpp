#include "engine/platform/file_lock.h"

#include <unistd.h>

#include "engine/platform/own_file.h"

namespace engine {

// A page is one process with its own copy of the data folder in memory: no other process can
// share the file, and the browser's file system keeps no locks between pages. Holding the file
// open, as the engine's own files are opened (never through a symbolic link), still shows that
// the folder can be written.
FileLock::~FileLock() {
    Release();
}

void FileLock::Release() {
    if (handle_ < 0) return;
    ::close(handle_);
    handle_ = -1;
    writable_ = false;
}

FileLock::Outcome FileLock::Take(const std::filesystem::path& file, std::string& detail) {
    Release();
    bool writable = false;
    int fd = platform::OpenOwnFileHandle(file, writable, detail);
    if (fd < 0) return Outcome::Failed;
    writable_ = writable;
    handle_ = fd;
    detail.clear();
    return Outcome::Taken;
}

}  // namespace engine
