#pragma once
// The build settings of the service clients: the mediation SDK key, one ad unit id per ad
// format, the app-open ad unit id, and the attribution developer key and app id. The build makes
// them from a settings file (settings/build.json unless TRINKIT_BUILD_SETTINGS names another).
//
// They are secrets of the publisher's accounts: nothing writes them to the log or to the events
// database (the events database replaces any that reaches it; see EventStore).

#include <string>
#include <string_view>
#include <vector>

namespace engine::services {

struct BuildSettings {
    std::string mediationSdkKey;       // 86 letters, digits, '-' or '_'
    std::string interstitialAdUnitId;  // 16 lowercase hexadecimal digits each
    std::string rewardedAdUnitId;
    std::string bannerAdUnitId;
    std::string mrecAdUnitId;
    std::string appOpenAdUnitId;       // "pub-" 16 digits "/" 10 digits: a publisher and a unit
    std::string attributionDevKey;     // 22 letters or digits
    std::string attributionAppId;      // the app's package name, such as "com.example.game"

    // The values this build was made with.
    static const BuildSettings& Get();

    // Each value with a label that names it without giving it away ("banner ad unit").
    std::vector<std::pair<std::string, std::string>> Secrets() const;
    // A line per value that is not in its form ("the banner ad unit id is not 16 lowercase
    // hexadecimal digits"); the values themselves never appear.
    std::vector<std::string> Problems() const;
};

bool IsMediationSdkKey(std::string_view s);
bool IsAdUnitId(std::string_view s);
bool IsAppOpenAdUnitId(std::string_view s);
bool IsAttributionDevKey(std::string_view s);
bool IsAttributionAppId(std::string_view s);

}  // namespace engine::services
