/*
 * Works out when the app started by taking a clock reading and subtracting the real time that has
 * run since. FetchTimeFromServer answers at once from the device's clock or starts the Fetch
 * routine, which waits for the server and has ServerSeconds turn the answer into a time. A failed
 * answer costs only accuracy: Fetch goes on with the device's clock, so the callback still gets a
 * start time.
 */
#include "game/components/time_fetcher.h"

#include <optional>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/device/http.h"
#include "game/common/utils/http_date.h"

namespace game {

namespace {

constexpr size_t kQuotedHeaderLength = 80;

const engine::Device& GetDevice() {
    return engine::Runtime::Current().Get<engine::Device>();
}

// The moment the app started, given the date and time now.
engine::DateTime StartedAt(const engine::DateTime& now) {
    // With 90 seconds elapsed and a reading of 12:01:30, the start is 12:00:00.
    return now.AddSeconds(-engine::Time::RealtimeExact());
}

// The server's time from its answer, or nothing with a warning that says why not.
std::optional<int64_t> ServerSeconds(const std::string& url, const engine::HttpResponse& response) {
    const std::string server = "The time server " + url;
    if (!response.transportOk || !response.error.empty()) {
        engine::log::Warning(server + " could not be asked: " +
                             (response.error.empty() ? std::string("no answer") : response.error));
        return std::nullopt;
    }
    if (!response.Ok()) {
        engine::log::Warning(server + " answered with the status " + std::to_string(response.status));
        return std::nullopt;
    }
    const std::string* date = response.Header("date");
    if (!date) {
        engine::log::Warning(server + " answered without a date header");
        return std::nullopt;
    }
    std::optional<int64_t> seconds = ParseHttpDate(*date);
    if (!seconds)
        engine::log::Warning(server + " sent a date header that cannot be read: \"" +
                             date->substr(0, kQuotedHeaderLength) + "\"");
    return seconds;
}

}  // namespace

void TimeFetcher::FetchTimeFromServer(int32_t timeout, std::function<void(engine::DateTime)> onComplete) {
    if (isLocalTime) {
        if (onComplete) onComplete(StartedAt(GetDevice().LocalNow()));
        return;
    }
    StartRoutine(Fetch(timeout, std::move(onComplete)));
}

engine::Routine TimeFetcher::Fetch(int32_t timeout, std::function<void(engine::DateTime)> onComplete) {
    // The date is in the headers: the answer is used as soon as they are in, whatever follows.
    engine::HttpRequest request = engine::HttpGet(timeServerUrl, timeout, engine::HttpBody::HeadersOnly());
    co_await request.Wait();
    // Read after the wait, because StartedAt subtracts the time elapsed by now: a reading from
    // before the request would put the start too early by as long as the answer took.
    engine::DateTime now = GetDevice().LocalNow();
    // The header counts whole seconds, so the fraction of the local reading is replaced too.
    if (std::optional<int64_t> seconds = ServerSeconds(timeServerUrl, request.Response()))
        now.unixMicros = *seconds * 1'000'000;  // the local offset stays the device's
    else
        engine::log::Warning("Using local time");
    if (onComplete) onComplete(StartedAt(now));
}

static engine::TypeRegistration<TimeFetcher> registration("TimeFetcher", [](auto& t) {
    t.Describe("Learns the moment the app started, from a time server or from the device's clock.");
    t.Field("isLocalTime", &TimeFetcher::isLocalTime);
    t.Field("timeServerUrl", &TimeFetcher::timeServerUrl);
});

}  // namespace game
