#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/device/device.h"
#include "engine/device/http.h"
#include "engine/testing/testing.h"

namespace engine {
namespace {

testing::HarnessOptions Quiet() {
    testing::HarnessOptions o;
    o.openStore = false;
    return o;
}

TEST(Device, HeapInUseFollowsAllocations) {
    size_t before = Device::HeapInUse();
    auto block = std::make_unique<std::vector<char>>(8 << 20, 'x');
    size_t during = Device::HeapInUse();
    EXPECT_GE(during, before + (8 << 20) - 4096);
    block.reset();
    EXPECT_LT(Device::HeapInUse(), during);
}

TEST(Device, TheNetworkOverrideWinsOverTheRealCheck) {
    testing::Harness h(Quiet());
    Device& d = h.GetEngine().GetDevice();
    EXPECT_EQ(d.IsNetworkReachable(), Device::HasNetworkInterface());
    d.SetNetworkOverride(false);
    EXPECT_FALSE(d.IsNetworkReachable());
    d.SetNetworkOverride(true);
    EXPECT_TRUE(d.IsNetworkReachable());
    d.SetNetworkOverride(std::nullopt);
    EXPECT_EQ(d.IsNetworkReachable(), Device::HasNetworkInterface());
}

// A one-connection HTTP server on the loopback address that answers with `reply`, or never
// answers while `reply` is empty.
class LoopbackServer {
  public:
    // With hold set, the reply waits until Release(), so a test can see frames run meanwhile.
    explicit LoopbackServer(std::string reply, bool hold = false) : reply_(std::move(reply)), held_(hold) {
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
                (void)sent;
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
    void Release() { held_ = false; }

  private:
    std::string reply_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> held_{false};
    std::string requestLine_;
    std::thread thread_;
};

struct Host : Component {};

// Waits in a routine, as game code does, and notes the frame in which the answer was there.
Routine Fetch(HttpRequest request, std::shared_ptr<int64_t> doneAt, Engine* e) {
    co_await request.Wait();
    *doneAt = e->GetClock().FrameCount();
}

TEST(Http, GetReturnsStatusHeadersAndBodyWithoutBlockingFrames) {
    testing::Harness h(Quiet());
    h.GetEngine().GetDevice().SetNetworkOverride(true);
    LoopbackServer server(
        "HTTP/1.1 200 OK\r\nDate: Wed, 21 Oct 2015 07:28:00 GMT\r\nContent-Length: 5\r\nX-Thing:  a b "
        "\r\n\r\nhello",
        /*hold=*/true);
    HttpRequest r = HttpGet(server.Url("/time"), 5);
    auto doneAt = std::make_shared<int64_t>(-1);
    Host& host = SceneObject::Create("host")->AddComponent<Host>();
    host.StartRoutine(Fetch(r, doneAt, &h.GetEngine()));
    // Frames go on while the server holds its answer back.
    for (int i = 0; i < 5; ++i) h.Step();
    EXPECT_FALSE(r.IsDone());
    EXPECT_EQ(*doneAt, -1);
    const int64_t released = h.GetEngine().GetClock().FrameCount();
    server.Release();
    auto start = std::chrono::steady_clock::now();
    while (*doneAt < 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) h.Step();
    ASSERT_TRUE(r.IsDone());
    const HttpResponse& resp = r.Response();
    EXPECT_TRUE(resp.Ok()) << resp.error;
    EXPECT_EQ(resp.status, 200);
    EXPECT_EQ(resp.body, "hello");
    ASSERT_NE(resp.Header("date"), nullptr);
    EXPECT_EQ(*resp.Header("DATE"), "Wed, 21 Oct 2015 07:28:00 GMT");
    ASSERT_NE(resp.Header("x-thing"), nullptr);
    EXPECT_EQ(*resp.Header("x-thing"), "a b");
    EXPECT_EQ(resp.Header("missing"), nullptr);
    EXPECT_EQ(server.RequestLine(), "GET /time HTTP/1.1");
    EXPECT_GE(*doneAt, released);
}

TEST(Http, ErrorStatusesTimeOutsAndRefusalsAreReported) {
    testing::Harness h(Quiet());
    h.GetEngine().GetDevice().SetNetworkOverride(true);
    auto finish = [&](const HttpRequest& r) {
        auto start = std::chrono::steady_clock::now();
        while (!r.IsDone() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) h.Step();
        return r.Response();
    };
    {
        LoopbackServer server("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");
        HttpResponse resp = finish(HttpGet(server.Url("/"), 5));
        EXPECT_TRUE(resp.transportOk);
        EXPECT_EQ(resp.status, 503);
        EXPECT_FALSE(resp.Ok());
    }
    {
        LoopbackServer silent("");
        auto start = std::chrono::steady_clock::now();
        HttpResponse resp = finish(HttpGet(silent.Url("/"), 0.3));
        EXPECT_FALSE(resp.transportOk);
        EXPECT_FALSE(resp.error.empty());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    {
        int port = 0;
        {
            LoopbackServer closed("HTTP/1.1 200 OK\r\n\r\n");
            port = std::stoi(closed.Url("").substr(17));
            HttpResponse first = finish(HttpGet(closed.Url("/"), 5));
            (void)first;
        }
        HttpResponse resp = finish(HttpGet("http://127.0.0.1:" + std::to_string(port) + "/", 5));
        EXPECT_FALSE(resp.transportOk);
        EXPECT_EQ(resp.status, 0);
    }
}

TEST(Http, OfflineRequestsFailAtOnce) {
    testing::Harness h(Quiet());
    h.GetEngine().GetDevice().SetNetworkOverride(false);
    HttpRequest r = HttpGet("http://127.0.0.1:9/", 5);
    EXPECT_TRUE(r.IsDone());
    EXPECT_FALSE(r.Response().Ok());
    EXPECT_NE(r.Response().error.find("network"), std::string::npos);
}

TEST(Http, QuittingCancelsARequestThatStillWaits) {
    LoopbackServer silent("");
    auto start = std::chrono::steady_clock::now();
    {
        testing::Harness h(Quiet());
        h.GetEngine().GetDevice().SetNetworkOverride(true);
        HttpRequest r = HttpGet(silent.Url("/"), 30);
        h.Step(2);
        EXPECT_FALSE(r.IsDone());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace engine
