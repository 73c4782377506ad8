#pragma once
// An HTTP server for tests of code that asks a web server.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

namespace testsupport {

// A one-connection HTTP server on the loopback address that answers with `reply`, or never
// answers while `reply` is empty.
class LoopbackServer {
  public:
    // With hold set, the reply waits until Release(), so a test can see frames run meanwhile.
    // With endless set, bytes follow the reply without end, until the client goes.
    explicit LoopbackServer(std::string reply, bool hold = false, bool endless = false)
        : reply_(std::move(reply)), endless_(endless), held_(hold) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 1);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            asked_ = true;
            char buf[4096];
            std::string request;
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            requestLine_ = request.substr(0, request.find("\r\n"));
            while (held_ && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (!reply_.empty() && !stop_) {
                ssize_t sent = write(c, reply_.data(), reply_.size());
                const std::string more(64 * 1024, 'x');
                while (endless_ && sent > 0 && !stop_) {
                    sent = send(c, more.data(), more.size(), MSG_NOSIGNAL);
                    if (sent > 0) sent_ += static_cast<size_t>(sent);
                }
            } else {
                while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            close(c);
        });
    }
    ~LoopbackServer() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::string RequestLine() const { return requestLine_; }
    // Whether a client has connected.
    bool WasAsked() const { return asked_; }
    void Release() { held_ = false; }
    // The endless bytes that went out after the reply.
    size_t EndlessBytesSent() const { return sent_; }

  private:
    std::string reply_;
    bool endless_ = false;
    std::atomic<size_t> sent_{0};
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> held_{false};
    std::atomic<bool> asked_{false};
    std::string requestLine_;
    std::thread thread_;
};

}  // namespace testsupport
