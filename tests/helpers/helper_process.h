#pragma once
// Runs one of the helper programs beside a test until the object goes (it is then killed). The
// helper writes one byte to its stdout once it is ready; the constructor waits for it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace helpers {

class HelperProcess {
public:
    HelperProcess(const std::string& name, std::vector<std::string> args) {
        std::string program = std::string(TRINKIT_HELPER_DIR) + "/" + name;
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            std::vector<char*> argv{program.data()};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        char ready = 0;
        ready_ = pid_ > 0 && read(fds[0], &ready, 1) == 1;
        close(fds[0]);
    }
    ~HelperProcess() { Stop(); }
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    bool Ready() const { return ready_; }
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

}  // namespace helpers
