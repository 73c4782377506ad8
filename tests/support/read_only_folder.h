#pragma once
// A folder in which nothing can be created, changed or removed while the object lives, for tests of
// what still works there. Taking away the write permission is enough for anybody but root, whom
// permissions do not stop: for root the folder is marked immutable instead, which needs a file
// system that knows the mark (ext4 does, tmpfs does not). Made() says whether either worked, so that
// a test can skip where neither does.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace testsupport {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        if (::geteuid() != 0) {
            made_ = ::chmod(folder_.c_str(), 0555) == 0;
            return;
        }
        made_ = SetImmutable(true);
    }
    ~ReadOnlyFolder() {
        if (!made_) return;
        if (::geteuid() != 0)
            ::chmod(folder_.c_str(), 0755);
        else
            SetImmutable(false);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool Made() const { return made_; }

private:
    bool SetImmutable(bool on) const {
        int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    std::filesystem::path folder_;
    bool made_ = false;
};

}  // namespace testsupport
