/*
 * Supplies the keys and ids the build was made with and checks the form of each. The constants
 * come from the included file, Get gathers them into one shared object, and Problems runs each
 * field through the matching public check. Those checks look at length and characters only, so
 * passing says nothing about whether a service accepts the value. They can also be called on their
 * own for ids that arrive from elsewhere.
 */
#include "engine/services/build_settings.h"

#include <algorithm>

namespace engine::services {

namespace {

#include "build_settings.inc"

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The length must match exactly, so empty text fails each check made with it. The test is a plain
// function pointer: a lambda passed here must capture nothing.
bool AllOf(std::string_view s, size_t size, bool (*ok)(char)) {
    return s.size() == size && std::all_of(s.begin(), s.end(), ok);
}

}  // namespace

const BuildSettings& BuildSettings::Get() {
    // The values fill the fields by position and are all text, so a swapped pair would compile
    // unnoticed. Keep this order the same as the struct's. The object is made once, on the first
    // call, even if several threads call together.
    static const BuildSettings settings{kMediationSdkKey, kInterstitialAdUnitId, kRewardedAdUnitId, kBannerAdUnitId,
                                        kMrecAdUnitId,    kAppOpenAdUnitId,      kAttributionDevKey, kAttributionAppId};
    return settings;
}

// The first of each pair is the real value and the second its label; only the label is fit for a
// log.
std::vector<std::pair<std::string, std::string>> BuildSettings::Secrets() const {
    return {{mediationSdkKey, "mediation SDK key"},     {interstitialAdUnitId, "interstitial ad unit"},
            {rewardedAdUnitId, "rewarded ad unit"},     {bannerAdUnitId, "banner ad unit"},
            {mrecAdUnitId, "medium rectangle ad unit"}, {appOpenAdUnitId, "app-open ad unit"},
            {attributionDevKey, "attribution developer key"}, {attributionAppId, "attribution app id"}};
}

std::vector<std::string> BuildSettings::Problems() const {
    std::vector<std::string> out;
    // Takes just the verdict and a fixed text, which keeps the value itself out of the messages.
    // Nothing stops at the first problem, so one run lists them all.
    auto check = [&](bool ok, const char* what) {
        if (!ok) out.push_back(what);
    };
    check(IsMediationSdkKey(mediationSdkKey), "the mediation SDK key is not 86 letters, digits, '-' or '_'");
    check(IsAdUnitId(interstitialAdUnitId), "the interstitial ad unit id is not 16 lowercase hexadecimal digits");
    check(IsAdUnitId(rewardedAdUnitId), "the rewarded ad unit id is not 16 lowercase hexadecimal digits");
    check(IsAdUnitId(bannerAdUnitId), "the banner ad unit id is not 16 lowercase hexadecimal digits");
    check(IsAdUnitId(mrecAdUnitId), "the medium rectangle ad unit id is not 16 lowercase hexadecimal digits");
    check(IsAppOpenAdUnitId(appOpenAdUnitId), "the app-open ad unit id is not \"pub-\", 16 digits, \"/\" and 10 digits");
    check(IsAttributionDevKey(attributionDevKey), "the attribution developer key is not 22 letters or digits");
    check(IsAttributionAppId(attributionAppId), "the attribution app id is not a package name");
    return out;
}

bool IsMediationSdkKey(std::string_view s) {
    return AllOf(s, 86, [](char c) { return IsLetter(c) || IsDigit(c) || c == '-' || c == '_'; });
}

// Capital A to F are refused, so an id written in upper case does not pass.
bool IsAdUnitId(std::string_view s) {
    return AllOf(s, 16, [](char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); });
}

bool IsAppOpenAdUnitId(std::string_view s) {
    constexpr std::string_view prefix = "pub-";
    // The whole length, 4 + 16 + 1 + 10 = 31, is tested first. That leaves 27 characters after the
    // prefix, which keeps the index 16 and both cuts below in range.
    if (s.size() != prefix.size() + 16 + 1 + 10 || s.substr(0, prefix.size()) != prefix) return false;
    std::string_view rest = s.substr(prefix.size());
    return AllOf(rest.substr(0, 16), 16, IsDigit) && rest[16] == '/' && AllOf(rest.substr(17), 10, IsDigit);
}

bool IsAttributionDevKey(std::string_view s) {
    return AllOf(s, 22, [](char c) { return IsLetter(c) || IsDigit(c); });
}

bool IsAttributionAppId(std::string_view s) {
    // Two or more names joined by '.', each a letter followed by letters, digits or '_'.
    int names = 0;
    size_t start = 0;
    for (;;) {
        size_t end = s.find('.', start);
        // After a final '.', start equals the length; substr allows that and gives an empty name,
        // which the next check refuses. So "com.game." and "com..game" both fail.
        std::string_view name = s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (name.empty() || !IsLetter(name[0])) return false;
        for (char c : name)
            if (!IsLetter(c) && !IsDigit(c) && c != '_') return false;
        ++names;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // "com.example.game" counts three names and passes; "game" alone counts one and fails.
    return names >= 2;
}

}  // namespace engine::services
