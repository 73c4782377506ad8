#pragma once
// Holding a file as a lock between processes.

#include <filesystem>
#include <string>

namespace engine {

// An exclusive lock on a file between processes, held while the object lives. The system
// releases it when the process ends, however it ends, so a lock is never left behind. The file
// itself stays; while the lock is held it holds the holder's process id, so that a refusal can
// name it. The file is opened as the engine's own files are (platform/own_file.h): a symbolic
// link, or a file of other names or kinds, under its name is not locked (Failed).
class FileLock {
public:
    enum class Outcome {
        Taken,          // this object holds the lock
        HeldElsewhere,  // another holder has it; `detail` is its process id when it wrote one
        Failed,         // the file cannot be opened or locked; `detail` says why
    };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock on `file` (created if missing) without waiting, giving up any lock held before.
    Outcome Take(const std::filesystem::path& file, std::string& detail);
    bool Held() const { return handle_ >= 0; }

private:
    void Release();
    int handle_ = -1;  // the system's handle of the open file
    bool writable_ = false;
};

}  // namespace engine
