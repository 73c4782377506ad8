#pragma once
// How the local services behave: content/services.json (a designer's copy in a --content folder
// wins), or any file given by path. Every member is optional; what is missing keeps the default
// below, and the defaults make a pleasant game: ads fill after a short load and nothing fails.
//
//   { "type": "ServiceSettings",
//     "mediation": { "countryCode": "US", "consentGeography": "other",
//                    "interstitial": { "loadLatency": 1, "fill": ["no-fill", "error", "ok"] },
//                    "rewarded": { "rewardGranted": 0.5, "seed": 7 } },
//     "appOpen": { "fill": 0.8 },
//     "analytics": { "dependencyStatus": "available", "dependencyDelay": 0.3 },
//     "remoteConfig": { "fetchLatency": 0.8, "values": { "interstitial_capping": 30 } } }
//
// Outcomes ("fill", "displayFailure", "rewardGranted", "fetchFailure") are drawn once per
// attempt, either by chance (a number from 0 to 1, or true / false; drawn from a generator seeded
// with the format's "seed") or from a list of words consumed in order, whose last word holds once
// the list runs out. Times are seconds of frame time (unscaled game time).
//
// The file is a configuration asset of type "ServiceSettings", so that the content check reads
// it with the rest of the content. Problems are reported as "file: path: what is wrong", as for
// any content; a wrong value keeps its default and the rest of the file still applies.

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/codecs.h"
#include "engine/core/math.h"
#include "engine/services/sdk/analytics_sdk.h"
#include "engine/services/sdk/mediation_sdk.h"

namespace engine::services {

// An outcome drawn for each attempt: by chance, or from a list consumed in order.
template <class E>
struct Outcomes {
    Outcomes(E chanceOf_, double chance_, E otherwise_) : chanceOf(chanceOf_), chance(chance_), otherwise(otherwise_) {}
    E chanceOf;  // drawn with probability `chance` (a number, true or false in the file)
    double chance;
    E otherwise;
    std::vector<E> sequence;  // when not empty: consumed in order, its last outcome holds

    // The next outcome; `drawn` counts the attempts so far and moves on.
    E Draw(std::mt19937& rng, size_t& drawn) const {
        size_t n = drawn++;
        if (!sequence.empty()) return sequence[n < sequence.size() ? n : sequence.size() - 1];
        if (chance >= 1) return chanceOf;
        if (chance <= 0) return otherwise;
        return std::uniform_real_distribution<double>(0, 1)(rng) < chance ? chanceOf : otherwise;
    }
};

// What an ad request gets.
enum class Fill : int32_t { Ok, NoFill, Error };
// Whether an attempt fails (to display an ad, to fetch remote values).
enum class Failure : int32_t { No, Yes };
// Whether a rewarded ad grants its reward: at the end of its countdown, not at all, twice at
// the end of its countdown (as a faulty network does), or only after the ad was hidden.
enum class Grant : int32_t { Granted, Withheld, Twice, Late };



// "fill": the chance that a request fills (else no fill), or words "ok", "no-fill", "error".
struct FillOutcomes : Outcomes<Fill> {
    FillOutcomes() : Outcomes<Fill>(Fill::Ok, 1, Fill::NoFill) {}
};
// "displayFailure", "fetchFailure": the chance of failing, or words "ok", "fail".
struct FailureOutcomes : Outcomes<Failure> {
    FailureOutcomes() : Outcomes<Failure>(Failure::Yes, 0, Failure::No) {}
};
// "rewardGranted": the chance that the reward is granted, or words "granted", "withheld",
// "twice", "late".
struct GrantOutcomes : Outcomes<Grant> {
    GrantOutcomes() : Outcomes<Grant>(Grant::Granted, 1, Grant::Withheld) {}
};

// Loading one ad of a format.
struct AdLoadSettings {
    double loadLatency = 0.8;
    FillOutcomes fill;
    int64_t seed = 1;
    double revenue = 0.002;  // US dollars per impression
    std::string network = "Trinkit Test Ads";
    // Further ad networks of the waterfall, asked in order after `network` when it does not fill;
    // each is a draw of `fill` of its own, and the ad names the network that filled.
    std::vector<std::string> waterfall;
};

// A full-screen ad: how it is shown and how long it stays up.
struct FullScreenAdSettings : AdLoadSettings {
    FailureOutcomes displayFailure;
    double closeAfter = 1.5;  // the close button shows then (a rewarded ad counts down to it)
    double duration = 6;      // it closes by itself then
    double expireAfter = 0;   // a loaded ad is no longer ready this long after it loaded (0: never)
    // The app goes to the background while the ad shows (as when the ad is a screen of its own
    // over the app's) and comes back as it closes, before the ad's close arrives.
    bool backgroundWhileShown = false;
};

// Text by key, in the file's order: the remote configuration's values (read as a number or a
// flag on request), the rewards by placement.
using RemoteValues = std::vector<std::pair<std::string, std::string>>;

struct RewardedAdSettings : FullScreenAdSettings {
    RewardedAdSettings() { closeAfter = 5; duration = 8; }
    GrantOutcomes rewardGranted;  // drawn when the countdown ends
    // The close button shows this long after the ad appeared, before its countdown ends, as some
    // networks' ads do; a player who closes the ad then gets no reward (0: the button waits for
    // the countdown).
    double earlyCloseAfter = 0;
    // The ad unit's reward, as the reward notification carries it.
    std::string rewardLabel = "hint";
    int32_t rewardAmount = 1;
    // What the test ad tells the player they earn, by the placement the show names ("1 hint");
    // a show without a placement, or with one not listed, names no reward: one ad unit serves
    // every placement, so the unit's own reward may not be what the player gets.
    RemoteValues placementRewards;
};

// A banner or a medium rectangle.
struct AdViewSettings : AdLoadSettings {
    AdViewSettings() { revenue = 0.0004; }
    double refresh = 30;  // a shown view loads a new ad this often (0: never); a failed load retries then
};

struct MediationSettings {
    MediationSettings();
    double initLatency = 0.5;
    std::string countryCode = "US";
    ConsentGeography consentGeography = ConsentGeography::Other;
    // In the "gdpr" geography the SDK asks for consent as it starts, when the device holds no
    // answer yet: its initialisation completes once the player has answered.
    bool consentFlowAtStart = false;
    FullScreenAdSettings interstitial;
    RewardedAdSettings rewarded;
    AdViewSettings banner;
    AdViewSettings mrec;
};

struct AppOpenSettings : FullScreenAdSettings {
    AppOpenSettings() { loadLatency = 1.2; duration = 5; }
    double initLatency = 0.3;
    std::string currency = "USD";
};

struct AnalyticsSettings {
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    double dependencyDelay = 0.3;
    // The service's limits, in characters and counts (those of a common mobile analytics service).
    // An event whose name is longer is dropped; a parameter whose name is longer is dropped; the
    // parameters past the count are dropped; a longer text value is cut. Each with a warning.
    int32_t eventNameLength = 40;
    int32_t parameterCount = 25;
    int32_t parameterNameLength = 40;
    int32_t textValueLength = 100;
};


struct RemoteConfigSettings {
    double fetchLatency = 0.8;
    // Fetches are throttled: one asked for within this long after the last successful fetch is
    // answered from the cache, whatever cache expiration it asks for (0: never throttled).
    double minimumFetchInterval = 0;
    FailureOutcomes fetchFailure;
    int64_t seed = 1;
    RemoteValues values;
};

// A span of frame time without a connection: from `at` for `duration` seconds ("for" in the
// file; 0: to the end of the run).
struct ConnectionDrop {
    double at = 0;
    double duration = 0;
};

// "network": { "drops": [ { "at": 30, "for": 20 }, { "at": 120 } ] }
struct NetworkSettings {
    std::vector<ConnectionDrop> drops;
};

struct ServiceSettings : Asset {
    NetworkSettings network;
    MediationSettings mediation;
    AppOpenSettings appOpen;
    AnalyticsSettings analytics;
    RemoteConfigSettings remoteConfig;
};

// The settings file's content path: a run reads it from the first content folder that has it.
inline constexpr const char* kSettingsFile = "services.json";

// The settings in a file (problems name it as ctx.File()). A file that cannot be read or is not
// a JSON object gives the defaults. Its "type", when given, must be "ServiceSettings".
ServiceSettings ReadServiceSettings(const std::filesystem::path& file, ReadContext& ctx);
// The same from parsed JSON.
ServiceSettings ReadServiceSettingsJson(const nlohmann::json& j, ReadContext& ctx);
// The checks of values that their type does not rule out (times of 0 or more, a duration no
// shorter than the time before the close button, country and currency codes). A value that fails
// is reported and gets its default back.
void CheckServiceSettings(ServiceSettings& settings, ReadContext& ctx);
// Reads the file and writes each problem to the log ("file: path: what is wrong").
ServiceSettings LoadServiceSettings(const std::filesystem::path& file, const std::string& displayName);

}  // namespace engine::services

namespace engine {
template <>
struct CustomCodec<services::FillOutcomes> {
    static const FieldCodec& Get();
};
template <>
struct CustomCodec<services::FailureOutcomes> {
    static const FieldCodec& Get();
};
template <>
struct CustomCodec<services::GrantOutcomes> {
    static const FieldCodec& Get();
};
template <>
struct CustomCodec<services::RemoteValues> {
    static const FieldCodec& Get();
};
}  // namespace engine
