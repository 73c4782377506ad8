/*
 * Checks the device's figures for heap, screen density and network reachability, and the HTTP
 * requests that depend on the last. The HTTP tests that talk to a server force the network on, so
 * that a machine with no interface still reaches the loopback server, then start a request and
 * step frames until it is done, by polling or from a routine that awaits it. Servers that hold
 * back, stay silent, never end or are gone bring out the time-out, the body limit and the errors.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/device/device.h"
#include "engine/device/http.h"
#include "engine/testing/testing.h"
#include "support/loopback_server.h"

namespace engine {
namespace {

using testsupport::LoopbackServer;

testing::HarnessOptions Quiet() {
    testing::HarnessOptions o;
    o.openStore = false;
    return o;
}

// The 8 MiB block must show in the figure to within 4096 bytes; after it is freed only a fall is
// asked for, not a return to the first reading.
TEST(Device, HeapInUseFollowsAllocations) {
    size_t before = Device::HeapInUse();
    auto block = std::make_unique<std::vector<char>>(8 << 20, 'x');
    size_t during = Device::HeapInUse();
    EXPECT_GE(during, before + (8 << 20) - 4096);
    block.reset();
    EXPECT_LT(Device::HeapInUse(), during);
}

// A screen of another size (a window, a script's `size`) shows the same phone scaled: the
// density follows the shorter side, so that a screen turned on its side keeps it, until a
// platform states the real one.
TEST(Device, TheDensityFollowsTheShorterSideUntilStated) {
    // The shorter starting side, 1080, stands for 420 dpi, so 540 gives half of it, 210.
    engine::Device d(1080, 1920, 420, false);
    d.SetScreenSize(540, 960);
    EXPECT_FLOAT_EQ(d.ScreenDpi(), 210);
    d.SetScreenSize(1080, 2400);
    EXPECT_FLOAT_EQ(d.ScreenDpi(), 420);
    d.SetScreenSize(2400, 1080);
    EXPECT_FLOAT_EQ(d.ScreenDpi(), 420);
    d.SetScreenSize(800, 600);
    EXPECT_FLOAT_EQ(d.ScreenDpi(), 420.0f * 600 / 1080);
    engine::Device turned(1920, 1080, 420, false);  // started on its side
    turned.SetScreenSize(960, 540);
    EXPECT_FLOAT_EQ(turned.ScreenDpi(), 210);
    // A stated density ends the scaling, so the halved screen that follows leaves it at 480.
    d.SetScreenDpi(480);
    d.SetScreenSize(540, 960);
    EXPECT_FLOAT_EQ(d.ScreenDpi(), 480);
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

// Adds nothing to Component; it is there to run the Fetch routine on a scene object.
struct Host : Component {};

// Runs frames until the request is done (or ten seconds have passed) and gives its answer.
HttpResponse Finish(testing::Harness& h, const HttpRequest& r) {
    // The limit is wall time, since an answer takes real time however fast frames are stepped.
    // Running out of it is no failure here, so a caller that needs a finished request must check
    // IsDone.
    auto start = std::chrono::steady_clock::now();
    while (!r.IsDone() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) h.Step();
    return r.Response();
}

// Waits in a routine, as game code does, and notes the frame in which the answer was there.
Routine Fetch(HttpRequest request, std::shared_ptr<int64_t> doneAt, Engine* e) {
    // The arguments are held by value, so the coroutine's copies of the request and the shared
    // counter live across the wait.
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
    // Taken before the release, so a routine that resumed on the answer can't have noted an
    // earlier frame.
    const int64_t released = h.GetEngine().GetClock().FrameCount();
    server.Release();
    auto start = std::chrono::steady_clock::now();
    while (*doneAt < 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) h.Step();
    ASSERT_TRUE(r.IsDone());
    const HttpResponse& resp = r.Response();
    EXPECT_TRUE(resp.Ok()) << resp.error;
    EXPECT_EQ(resp.status, 200);
    EXPECT_EQ(resp.body, "hello");
    // Header names match in any case, and a value loses the spaces around it but keeps those
    // inside.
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
    auto finish = [&](const HttpRequest& r) { return Finish(h, r); };
    {
        LoopbackServer server("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");
        HttpResponse resp = finish(HttpGet(server.Url("/"), 5));
        // An error status is still a completed exchange; only Ok turns it into a failure.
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
        // Below Finish's ten seconds, so it was the request's own 0.3 second time-out that ended
        // the wait.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    {
        int port = 0;
        {
            LoopbackServer closed("HTTP/1.1 200 OK\r\n\r\n");
            // The scheme, the loopback address and the colon take 17 characters; the port follows.
            port = std::stoi(closed.Url("").substr(17));
            HttpResponse first = finish(HttpGet(closed.Url("/"), 5));
            (void)first;
        }
        // The server went with the block above, so nothing answers on its port and the status
        // stays 0.
        HttpResponse resp = finish(HttpGet("http://127.0.0.1:" + std::to_string(port) + "/", 5));
        EXPECT_FALSE(resp.transportOk);
        EXPECT_EQ(resp.status, 0);
    }
}

// A server that sends a valid date and then bytes without end: a request for the headers is
// answered as soon as they are in, and one for the body stops at its limit with an error.
TEST(Http, ABodyIsTakenOnlyAsFarAsItIsWantedAndNeverPastItsLimit) {
    testing::Harness h(Quiet());
    h.GetEngine().GetDevice().SetNetworkOverride(true);
    auto finish = [&](const HttpRequest& r) { return Finish(h, r); };
    // Without a Content-Length the size isn't known beforehand, so the limit has to be met while
    // the bytes come in.
    const std::string endless = "HTTP/1.1 200 OK\r\nDate: Wed, 21 Oct 2015 07:28:00 GMT\r\n\r\n";
    {
        LoopbackServer server(endless, false, true);
        HttpRequest r = HttpGet(server.Url("/"), 5, HttpBody::HeadersOnly());
        HttpResponse resp = finish(r);
        ASSERT_TRUE(r.IsDone());
        EXPECT_TRUE(resp.Ok()) << resp.error;
        EXPECT_EQ(resp.status, 200);
        ASSERT_NE(resp.Header("date"), nullptr);
        EXPECT_EQ(*resp.Header("date"), "Wed, 21 Oct 2015 07:28:00 GMT");
        EXPECT_TRUE(resp.body.empty());
    }
    {
        LoopbackServer server(endless, false, true);
        // 256 * 1024 is the 262144 of the error. The part already received isn't handed over: the
        // body is empty.
        HttpRequest r = HttpGet(server.Url("/"), 5, HttpBody::UpTo(256 * 1024));
        HttpResponse resp = finish(r);
        ASSERT_TRUE(r.IsDone());
        EXPECT_FALSE(resp.Ok());
        EXPECT_EQ(resp.error, "the answer's body is larger than 262144 bytes");
        EXPECT_TRUE(resp.body.empty());
    }
    {
        // Within its limit a body comes whole.
        LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
        // The limit is inclusive: five bytes pass a limit of five.
        HttpResponse resp = finish(HttpGet(server.Url("/"), 5, HttpBody::UpTo(5)));
        EXPECT_TRUE(resp.Ok()) << resp.error;
        EXPECT_EQ(resp.body, "hello");
    }
}

TEST(Http, OfflineRequestsFailAtOnce) {
    testing::Harness h(Quiet());
    h.GetEngine().GetDevice().SetNetworkOverride(false);
    HttpRequest r = HttpGet("http://127.0.0.1:9/", 5);
    // No frame has run yet: the request was already done when HttpGet returned.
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
    // The harness went with the request unanswered; a shutdown that waited out its 30 seconds
    // would miss this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace engine
