// The clock that learns when the app started from a time server's "date" header, against an HTTP
// server on 127.0.0.1, and every way it falls back to the device's clock.
#include "game/components/time_fetcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/device/device.h"
#include "engine/testing/testing.h"
#include "game/common/utils/http_date.h"
#include "support/loopback_server.h"

using namespace engine;
using game::TimeFetcher;
using testsupport::LoopbackServer;
namespace et = engine::testing;

namespace {

// 2015-10-21 07:28:00 UTC.
constexpr int64_t kServerSeconds = 1445412480;
// The device's clock in these tests: a day later, two hours east of UTC.
constexpr DateTime kDeviceNow{(kServerSeconds + 86400) * 1'000'000LL, 7200};

// Each header passed in must end with its own CRLF, because Content-Length is joined straight on.
// The stated length of 0 and the closing blank line make the answer complete without a body.
std::string Answer(const std::string& statusLine, const std::string& headers) {
    return "HTTP/1.1 " + statusLine + "\r\n" + headers + "Content-Length: 0\r\nConnection: close\r\n\r\n";
}

class TimeFetcherTest : public ::testing::Test {
  protected:
    TimeFetcherTest() : h(Options()) {
        // The pinned clock is a day ahead of the server's date, so a start taken from the wrong
        // clock misses by 86400 seconds and cannot pass by chance.
        h.GetEngine().GetDevice().PinLocalNow(kDeviceNow);
        h.GetEngine().GetDevice().SetNetworkOverride(true);
        fetcher = &SceneObject::Create("Clock")->AddComponent<TimeFetcher>();
        h.Step(30);  // half a second of real time since the start
    }
    static et::HarnessOptions Options() {
        et::HarnessOptions o;
        o.openStore = false;
        return o;
    }

    // Asks `url` and runs frames until the answer is delivered (or ten seconds pass).
    std::optional<DateTime> Fetch(const std::string& url, int32_t timeout = 5) {
        fetcher->timeServerUrl = url;
        // Shared with the callback, so an answer that arrives after this function has given up
        // still writes to live memory.
        auto delivered = std::make_shared<std::optional<DateTime>>();
        fetcher->FetchTimeFromServer(timeout, [delivered](DateTime at) { *delivered = at; });
        // The limit is in real time, because the server answers in real time while test frames run
        // as fast as they can.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!*delivered && std::chrono::steady_clock::now() < until) h.Step();
        // Read straight after the frame that delivered, with no further step between. The tests
        // compare starts for equality, so they need the same real time that the fetcher
        // subtracted.
        if (*delivered) realtimeAtDelivery = Time::RealtimeExact();
        return *delivered;
    }
    // What the device's clock says the app's start was, with the real time at delivery.
    DateTime LocalStart() const { return kDeviceNow.AddSeconds(-realtimeAtDelivery); }

    et::Harness h;
    TimeFetcher* fetcher = nullptr;
    double realtimeAtDelivery = 0;
};

TEST_F(TimeFetcherTest, TheServersDateLessTheTimeSinceTheStartIsDelivered) {
    LoopbackServer server(Answer("200 OK", "Date: Wed, 21 Oct 2015 07:28:00 GMT\r\n"));
    std::optional<DateTime> start = Fetch(server.Url("/"));
    ASSERT_TRUE(start);
    EXPECT_EQ(server.RequestLine(), "GET / HTTP/1.1");
    // Thirty frames of 1/60 s make 0.5 s; the bound of 0.49 leaves room for rounding. It shows
    // that there was a time to subtract at all.
    EXPECT_GT(realtimeAtDelivery, 0.49);
    // With 0.5 s elapsed, 07:28:00 would become 07:27:59.5. The instant comes from the server,
    // while the offset of 7200 is still the device's.
    EXPECT_EQ(*start, (DateTime{kServerSeconds * 1'000'000LL, 7200}.AddSeconds(-realtimeAtDelivery)));
    EXPECT_EQ(h.Log().Count(LogLevel::Warning), 0);
}

// A server that sends its date and then bytes without end: the date is used as soon as the
// headers are in.
TEST_F(TimeFetcherTest, TheDateIsUsedAsSoonAsTheHeadersAreInWhateverFollowsThem) {
    // Written out in full because Answer would add a Content-Length of 0, which would end the body
    // before the endless bytes.
    LoopbackServer server("HTTP/1.1 200 OK\r\nDate: Wed, 21 Oct 2015 07:28:00 GMT\r\n\r\n", false, true);
    std::optional<DateTime> start = Fetch(server.Url("/"));
    ASSERT_TRUE(start);
    EXPECT_EQ(*start, (DateTime{kServerSeconds * 1'000'000LL, 7200}.AddSeconds(-realtimeAtDelivery)));
    EXPECT_EQ(h.Log().Count(LogLevel::Warning), 0);
}

// Each case gets its own server and a cleared log. The start delivered must be the device's, and
// exactly two warnings must come: the reason, then the fallback.
TEST_F(TimeFetcherTest, EveryFailureSaysWhyAndFallsBackToTheDevicesClock) {
    struct Case {
        const char* what;
        std::string answer;  // empty: the server never answers
        int32_t timeout;
        const char* why;
    } cases[] = {
        {"an error status", Answer("503 Service Unavailable", "Date: Wed, 21 Oct 2015 07:28:00 GMT\r\n"), 5,
         "answered with the status 503"},
        {"no date header", Answer("200 OK", ""), 5, "answered without a date header"},
        {"an unreadable date", Answer("200 OK", "Date: yesterday at noon\r\n"), 5,
         "sent a date header that cannot be read: \"yesterday at noon\""},
        {"a day that is not the date's", Answer("200 OK", "Date: Thu, 21 Oct 2015 07:28:00 GMT\r\n"), 5,
         "sent a date header that cannot be read"},
        {"no answer within the time-out", "", 1, "could not be asked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the count of two warnings would include those of the earlier cases.
        h.Log().Clear();
        LoopbackServer server(c.answer);
        auto asked = std::chrono::steady_clock::now();
        std::optional<DateTime> start = Fetch(server.Url("/time"), c.timeout);
        ASSERT_TRUE(start);
        EXPECT_EQ(*start, LocalStart());
        std::vector<std::string> warnings = h.Log().Lines(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 2u);
        // The space after the address makes sure that the whole address is named, not just the
        // beginning of a longer one.
        EXPECT_NE(warnings[0].find("The time server " + server.Url("/time") + " "), std::string::npos)
            << warnings[0];
        EXPECT_NE(warnings[0].find(c.why), std::string::npos) << warnings[0];
        EXPECT_EQ(warnings[1], "Using local time");
        // Four seconds is under the 5 s time-out of the answered cases, so their failures must be
        // reported on the answer and not by waiting. The silent server has a time-out of 1 s and
        // fits too.
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(4));
    }
}

TEST_F(TimeFetcherTest, WithoutANetworkOrAServerTheLocalClockIsUsedAtOnce) {
    h.GetEngine().GetDevice().SetNetworkOverride(false);
    std::optional<DateTime> offline = Fetch("http://127.0.0.1:9/");
    ASSERT_TRUE(offline);
    EXPECT_EQ(*offline, LocalStart());
    EXPECT_TRUE(h.Log().ContainsSubstring("could not be asked: the network cannot be reached"));
    EXPECT_TRUE(h.Log().Contains(LogLevel::Warning, "Using local time"));

    // A port where nothing listens.
    h.GetEngine().GetDevice().SetNetworkOverride(true);
    int port = 0;
    {
        // The server lives only in this block: it is given a port that was free, and its
        // destruction leaves that port with no listener.
        LoopbackServer closed("");
        port = std::stoi(closed.Url("").substr(17));
    }
    h.Log().Clear();
    std::optional<DateTime> refused = Fetch("http://127.0.0.1:" + std::to_string(port) + "/");
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, LocalStart());
    EXPECT_EQ(h.Log().Count(LogLevel::Warning, "Using local time"), 1);
}

TEST_F(TimeFetcherTest, LocalTimeIsDeliveredInTheCallWithoutAskingAnyone) {
    LoopbackServer server(Answer("200 OK", "Date: Wed, 21 Oct 2015 07:28:00 GMT\r\n"));
    fetcher->isLocalTime = true;
    fetcher->timeServerUrl = server.Url("/");
    std::optional<DateTime> start;
    // Capturing a local by reference works here because the callback runs inside the call.
    fetcher->FetchTimeFromServer(5, [&](DateTime at) { start = at; });
    ASSERT_TRUE(start);
    // No frame has run since the call, so the real time read here is the one the fetcher used.
    EXPECT_EQ(*start, kDeviceNow.AddSeconds(-Time::RealtimeExact()));
    fetcher->FetchTimeFromServer(5, nullptr);  // nobody to tell: nothing happens
    // Ten frames give a request that was wrongly started the chance to show up at the server or in
    // the log.
    h.Step(10);
    EXPECT_FALSE(server.WasAsked());
    EXPECT_TRUE(h.Log().Entries().empty());
}

TEST_F(TimeFetcherTest, AClockThatGoesBeforeTheAnswerDeliversNothing) {
    // The server holds its answer until Release, which fixes the order: ask, destroy the clock,
    // and only then answer.
    LoopbackServer server(Answer("200 OK", "Date: Wed, 21 Oct 2015 07:28:00 GMT\r\n"), /*hold=*/true);
    fetcher->timeServerUrl = server.Url("/");
    bool delivered = false;
    fetcher->FetchTimeFromServer(5, [&](DateTime) { delivered = true; });
    h.Step(5);
    DestroyImmediate(&fetcher->Owner());
    server.Release();
    // Half a second of frames in which a late answer could still reach the callback. The fetcher
    // pointer is dangling by now and must not be used.
    h.Step(30);
    EXPECT_FALSE(delivered);
}

TEST(HttpDate, OnlyWellFormedDatesOfTheWebsFormatAreRead) {
    // An empty `seconds` means that the text must be refused. The leap second 23:59:60 gives the
    // same number as the following midnight. The refused texts each break one thing, such as 29
    // February in a year without one, hour 24, minute 60, a zone other than GMT, a trailing space
    // or a one-digit day.
    struct Case {
        const char* text;
        std::optional<int64_t> seconds;
    } cases[] = {
        {"Wed, 21 Oct 2015 07:28:00 GMT", kServerSeconds},
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {"Tue, 29 Feb 2000 23:59:59 GMT", 951868799},
        {"Wed, 31 Dec 2008 23:59:60 GMT", 1230768000},  // a leap second
        {"Thu, 29 Feb 2001 00:00:00 GMT", std::nullopt},
        {"Wed, 21 Oct 2015 24:00:00 GMT", std::nullopt},
        {"Wed, 21 Oct 2015 07:60:00 GMT", std::nullopt},
        {"Wed, 21 Oct 2015 07:28:00 UTC", std::nullopt},
        {"Wed, 21 Oct 2015 07:28:00 GMT ", std::nullopt},
        {"Wed, 21 Oct 15 07:28:00 GMT", std::nullopt},
        {"Wed, 1 Oct 2015 07:28:00 GMT", std::nullopt},
        {"Wednesday, 21-Oct-15 07:28:00 GMT", std::nullopt},
        {"Wed, 21 Okt 2015 07:28:00 GMT", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(game::ParseHttpDate(c.text), c.seconds) << c.text;
}

}  // namespace
