/*
 * Checks and trims the game's analytics before handing them to the outbox, and plays the part of a
 * remote configuration service. An event passes only once the default app instance exists and its
 * name is valid. Configuration values move in two steps: a fetch copies them from the settings to
 * fetched_, and activation copies those to active_, which is all that readers see. Fetching and
 * activating are posted to the main thread, while mutex_ lets other threads read the results.
 */
#include "engine/services/analytics.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/core/log.h"
#include "engine/services/connection.h"
#include "engine/services/event_store.h"
#include "engine/services/outbox.h"
#include "engine/services/scheduler.h"

namespace engine::services {

namespace {

// Letters, digits and '_' (so one byte a character), starting with a letter, at most `longest`.
bool IsName(const std::string& s, int32_t longest) {
    // The cast matters: isalpha is undefined for the negative values a plain char can hold.
    if (s.empty() || s.size() > static_cast<size_t>(longest) || !std::isalpha(static_cast<unsigned char>(s[0])))
        return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

std::string NameRule(int32_t longest) {
    return "1 to " + std::to_string(longest) + " letters, digits or '_', starting with a letter";
}

// Cuts UTF-8 text after its first `most` characters; false when it was no longer than that.
bool CutToCharacters(std::string& text, size_t most, size_t& characters) {
    // The full length is reported through `characters` even when nothing is cut, and callers use
    // it in their warning.
    characters = TextColumns(text);
    if (characters <= most) return false;
    size_t seen = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;  // inside a character
        // The cut falls on the first byte of the character after the last one kept, so no
        // character is split. With most 2, "aéb" (four bytes) is cut at byte 3 and leaves "aé".
        if (seen++ == most) {
            text.resize(at);
            break;
        }
    }
    return true;
}

}  // namespace

AnalyticsService::AnalyticsService(ServiceContext& context) : ctx_(context) {}

Task<DependencyStatus> AnalyticsService::CheckAndFixDependenciesAsync() {
    TaskSource<DependencyStatus> source(ctx_.executors);
    if (!ctx_.scheduler.RequireMainThread("CheckAndFixDependenciesAsync")) return source.GetTask();
    const AnalyticsSettings& s = ctx_.settings.analytics;
    DependencyStatus status = s.dependencyStatus;
    // Held weakly so that a pending timer does not keep the executors alive; if they are gone when
    // it fires, the answer is dropped.
    std::weak_ptr<Executors> executors = ctx_.executors;
    // The answer is timed in frame time and given on the worker thread.
    ctx_.scheduler.After(s.dependencyDelay, [executors, source, status]() mutable {
        if (auto e = executors.lock()) e->worker.Post([source, status]() mutable { source.SetResult(status); });
    });
    return source.GetTask();
}

AnalyticsApp& AnalyticsService::DefaultInstance() {
    // Threads may race for the first call; call_once lets one through. The release store pairs
    // with the acquire load in Accepts.
    std::call_once(appOnce_, [this] { appMade_.store(true, std::memory_order_release); });
    return app_;
}

// The gate for events and user properties alike. Names are redacted before they reach the log,
// since a refused name can hold arbitrary text.
bool AnalyticsService::Accepts(const std::string& what, const std::string& name, int32_t longest) const {
    if (!appMade_.load(std::memory_order_acquire)) {
        log::Warning("Analytics: " + what + " '" + ctx_.events.Redacted(name) +
                     "' came before the default app instance was made; it is dropped");
        return false;
    }
    if (!IsName(name, longest)) {
        log::Warning("Analytics: '" + ctx_.events.Redacted(name) + "' is not a valid " + what + " name (" +
                     NameRule(longest) + "); it is dropped");
        return false;
    }
    return true;
}

void AnalyticsService::LogEvent(const std::string& name) { LogEvent(name, std::vector<Parameter>{}); }

void AnalyticsService::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    const AnalyticsSettings& limits = ctx_.settings.analytics;
    if (!Accepts("event", name, limits.eventNameLength)) return;
    const std::string event = "Analytics: event '" + ctx_.events.Redacted(name) + "'";
    // The ordered object keeps parameters in the order the caller gave them.
    auto json = nlohmann::ordered_json::object();
    size_t overCount = 0;
    for (const auto& p : parameters) {
        if (!IsName(p.name, limits.parameterNameLength)) {
            log::Warning(event + " has a parameter '" + ctx_.events.Redacted(p.name) + "' whose name is not valid (" +
                         NameRule(limits.parameterNameLength) + "); the parameter is dropped");
            continue;
        }
        // The limit counts distinct valid names, so a repeated one still gets through and replaces
        // its earlier value. With a limit of 2, the names a, b, a, c keep the second a and b, and
        // only c counts as over.
        if (json.size() >= static_cast<size_t>(limits.parameterCount) && !json.contains(p.name)) {
            ++overCount;
            continue;
        }
        if (const auto* text = std::get_if<std::string>(&p.value)) {
            // A secret in the text is never cut in part: its label is what the database keeps.
            std::string value = ctx_.events.Redacted(*text);
            size_t characters = 0;
            // The length is measured after redaction, so the limit applies to the text that is
            // really sent.
            if (CutToCharacters(value, static_cast<size_t>(limits.textValueLength), characters))
                log::Warning(event + ": the text of parameter '" + ctx_.events.Redacted(p.name) + "' is " +
                             std::to_string(characters) + " characters long, more than " + std::to_string(limits.textValueLength) +
                             "; it is cut to " + std::to_string(limits.textValueLength));
            json[p.name] = std::move(value);
        } else {
            json[p.name] = std::get<double>(p.value);
        }
    }
    if (overCount > 0)
        log::Warning(event + " has more than " + std::to_string(limits.parameterCount) + " parameters; the last " +
                     std::to_string(overCount) + " are dropped");
    // Dropped or cut parameters do not hold back the event: it goes out with whatever is left,
    // even an empty object.
    ctx_.outbox.Send("analytics", name, std::move(json));
}

void AnalyticsService::LogEvent(const std::string& name, const std::string& parameter, const std::string& value) {
    LogEvent(name, {Parameter(parameter, value)});
}

void AnalyticsService::LogEvent(const std::string& name, const std::string& parameter, double value) {
    LogEvent(name, {Parameter(parameter, value)});
}

void AnalyticsService::SetUserProperty(const std::string& name, const std::string& value) {
    if (!Accepts("user property", name, ctx_.settings.analytics.eventNameLength)) return;
    ctx_.outbox.Send("user-property", name, {{"value", value}});
}

// ---- remote configuration ---------------------------------------------------------------------

const char* LastFetchStatusName(LastFetchStatus status) {
    switch (status) {
        case LastFetchStatus::Success: return "Success";
        case LastFetchStatus::Failure: return "Failure";
        case LastFetchStatus::Pending: return "Pending";
    }
    return "Pending";
}

// Tries a whole number first, then a decimal one cut towards zero: "12" gives 12, "12.7" stops the
// first parse at the point and gives 12, "abc" gives 0. The bound lies just under the largest
// int64_t, because converting a double beyond that range is undefined.
int64_t ConfigValue::LongValue() const {
    int64_t whole = 0;
    const char* end = text_.data() + text_.size();
    auto [ptr, ec] = std::from_chars(text_.data(), end, whole);
    if (ec == std::errc() && ptr == end) return whole;
    double d = DoubleValue();
    if (std::isfinite(d) && std::fabs(d) < 9.2e18) return static_cast<int64_t>(d);
    return 0;
}

double ConfigValue::DoubleValue() const {
    double d = 0;
    const char* end = text_.data() + text_.size();
    auto [ptr, ec] = std::from_chars(text_.data(), end, d);
    // The entire text must be a number: "3 hints", a leading space or a plus sign gives 0, and so
    // does empty text. from_chars ignores the locale, so the decimal separator is always a point.
    return ec == std::errc() && ptr == end ? d : 0;
}

// Letter case is ignored, but the match is otherwise exact: "2" or a padded "true" is false.
bool ConfigValue::BooleanValue() const {
    std::string t = text_;
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return t == "true" || t == "1" || t == "yes" || t == "y" || t == "on" || t == "t";
}

RemoteConfigService::RemoteConfigService(ServiceContext& context) : ctx_(context) { ResetDraws(); }

void RemoteConfigService::ResetDraws() { draws_ = Draws(ctx_.settings.remoteConfig.seed); }

// Returns at once with a task that is answered later. The posted work uses this service, which
// must therefore still exist when the main thread gets to it.
Task<> RemoteConfigService::FetchAsync(std::chrono::duration<double> cacheExpiration) {
    TaskSource<> source(ctx_.executors);
    // The fetch is timed by the frame clock, which lives on the main thread.
    if (auto e = ctx_.executors.lock())
        e->mainThread.Post([this, cacheExpiration, source] { StartFetch(cacheExpiration, source); });
    return source.GetTask();
}

void RemoteConfigService::StartFetch(std::chrono::duration<double> cacheExpiration, TaskSource<> done) {
    bool running;
    {
        std::lock_guard lock(mutex_);
        // A non-empty waiting list is the sign that a fetch is under way; later callers join it
        // and share its answer.
        running = !waiting_.empty();
        double since = ctx_.scheduler.Now() - lastSuccessAt_;
        bool fresh = everFetched_ && info_.lastFetchStatus == LastFetchStatus::Success &&
                     since < cacheExpiration.count();
        // `fresh` follows the caller's expiration, `throttled` the settings' minimum interval
        // whatever the caller asked. With an expiration of 0, a minimum of 60 and a success 30
        // seconds ago, the fetch is not fresh but throttled, so the cached values answer with a
        // warning. everFetched_ keeps the time from counting before the first success.
        bool throttled = everFetched_ && since < ctx_.settings.remoteConfig.minimumFetchInterval;
        if ((fresh || throttled) && !running) {
            if (!fresh) log::Warning("Remote configuration: the fetch is throttled; the cached values answer it");
            done.SetResult();  // the cached values serve
            return;
        }
        waiting_.push_back(done);
        if (!running) info_.lastFetchStatus = LastFetchStatus::Pending;
    }
    // Only the caller that found the list empty starts the timer, so one FinishFetch serves the
    // whole list.
    if (!running) ctx_.scheduler.After(ctx_.settings.remoteConfig.fetchLatency, [this] { FinishFetch(); });
}

void RemoteConfigService::FinishFetch() {
    const RemoteConfigSettings& s = ctx_.settings.remoteConfig;
    bool offline = !ctx_.connection.Online();
    // Being offline is tested first, so it uses up no draw from the failure sequence.
    bool failed = offline || draws_.NextFailure(s.fetchFailure) == Failure::Yes;
    std::vector<TaskSource<>> waiting;
    {
        std::lock_guard lock(mutex_);
        // Taking the list empties it, so a request from here on counts as a new fetch.
        waiting.swap(waiting_);
        if (failed) {
            // A failure changes the status alone: earlier fetched values, their time and any
            // pending activation stay.
            info_.lastFetchStatus = LastFetchStatus::Failure;
        } else {
            info_.lastFetchStatus = LastFetchStatus::Success;
            info_.fetchTime = ctx_.device.LocalNow();
            fetched_ = s.values;
            fetchedNew_ = true;
            everFetched_ = true;
            lastSuccessAt_ = ctx_.scheduler.Now();
        }
    }
    // Answered after the lock is released, so that code woken by a result can call back into the
    // service without meeting a held mutex.
    for (auto& w : waiting) {
        if (offline) w.SetError("The fetch failed: the device has no connection");
        else if (failed) w.SetError("The fetch failed: the configuration service could not be reached");
        else w.SetResult();
    }
}

ConfigInfo RemoteConfigService::Info() const {
    std::lock_guard lock(mutex_);
    return info_;
}

Task<bool> RemoteConfigService::ActivateAsync() {
    TaskSource<bool> source(ctx_.executors);
    if (auto e = ctx_.executors.lock())
        e->mainThread.Post([this, source]() mutable {
            bool activated;
            {
                std::lock_guard lock(mutex_);
                // True only when a fetch has succeeded since the last activation; a second call
                // with no fetch between gives false and leaves active_ alone.
                activated = fetchedNew_;
                if (fetchedNew_) active_ = fetched_;
                fetchedNew_ = false;
            }
            source.SetResult(activated);
        });
    return source.GetTask();
}

ConfigValue RemoteConfigService::GetValue(const std::string& key) const {
    std::lock_guard lock(mutex_);
    for (const auto& [k, v] : active_)
        if (k == key) return ConfigValue(v, ValueSource::RemoteValue);
    // An unknown key is no error: its empty text reads as 0 or false, and StaticValue tells it
    // from a fetched value that is really empty.
    return ConfigValue({}, ValueSource::StaticValue);
}

// Lists active values only, so keys that were fetched but not yet activated do not appear.
std::vector<std::string> RemoteConfigService::Keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    for (const auto& [k, v] : active_) keys.push_back(k);
    return keys;
}

}  // namespace engine::services
