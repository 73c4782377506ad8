#include "app/report_figures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "engine/services/ad_screen.h"

namespace app {

namespace {

namespace es = engine::services;
using Json = nlohmann::ordered_json;
using reporting::kHintPlacement;

// "af_level_achieved_C_L", with the chapter and level counted from 0.
constexpr std::string_view kAchievedPrefix = "af_level_achieved_";
// Chapter and level numbers past this are not a level of any game; such an event is unreadable.
constexpr int64_t kMostLevels = 1000000;

using LevelKey = std::pair<int, int>;  // chapter, level; from 1

// A whole number written as decimal digits (and nothing else), or nothing.
std::optional<int64_t> Digits(std::string_view text) {
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// A parameter that holds a whole number of 0 or more: the game sends them as digit text.
std::optional<int64_t> Whole(const Json& params, const char* key) {
    auto it = params.find(key);
    if (it == params.end()) return std::nullopt;
    if (it->is_number_unsigned() && it->get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX))
        return static_cast<int64_t>(it->get<uint64_t>());
    if (it->is_number_integer())
        return it->get<int64_t>() >= 0 ? std::optional(it->get<int64_t>()) : std::nullopt;
    if (it->is_string()) return Digits(it->get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<std::string> Text(const Json& params, const char* key) {
    auto it = params.find(key);
    if (it == params.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// An amount of money: a finite number of 0 or more.
std::optional<double> Amount(const Json& params, const char* key) {
    auto it = params.find(key);
    if (it == params.end() || !it->is_number()) return std::nullopt;
    double v = it->get<double>();
    if (!std::isfinite(v) || v < 0) return std::nullopt;
    return v;
}

std::optional<LevelKey> LevelOf(const Json& params) {
    auto chapter = Whole(params, "chapter"), level = Whole(params, "level");
    if (!chapter || !level || *chapter < 1 || *level < 1 || *chapter > kMostLevels || *level > kMostLevels)
        return std::nullopt;
    return LevelKey{static_cast<int>(*chapter), static_cast<int>(*level)};
}

// The level of an "af_level_achieved_C_L" event; nothing for any other name.
std::optional<LevelKey> AchievedLevel(std::string_view name) {
    if (!name.starts_with(kAchievedPrefix)) return std::nullopt;
    name.remove_prefix(kAchievedPrefix.size());
    size_t split = name.find('_');
    if (split == std::string_view::npos) return std::nullopt;
    auto chapter = Digits(name.substr(0, split)), level = Digits(name.substr(split + 1));
    if (!chapter || !level || *chapter >= kMostLevels || *level >= kMostLevels) return std::nullopt;
    return LevelKey{static_cast<int>(*chapter) + 1, static_cast<int>(*level) + 1};
}

// What one run has told so far, read in the order of its events.
struct RunState {
    std::optional<LevelKey> level;  // the level last started
    bool lost = false;              // that level was lost since it started
    std::string rewardedPlacement;  // of the rewarded ad last shown
};

class Builder {
  public:
    void Add(const es::StoredEvent& row) {
        ++report_.events;
        if (report_.firstTime.empty() || row.time < report_.firstTime) report_.firstTime = row.time;
        report_.lastTime = std::max(report_.lastTime, row.time);
        allRuns_.insert(row.run);
        // Parameters nested too deep are not read (nothing that follows recurses without a limit).
        std::optional<Json> read = es::ReadParameters(row.parameters);
        bool readable = read.has_value();
        const Json params = read ? std::move(*read) : Json::object();
        RunState& run = runs_[row.run];
        if (row.service == "analytics") {
            analyticsRuns_.insert(row.run);
            readable = readable && Analytics(row.name, params, run);
        } else if (row.service == "attribution") {
            attributionRuns_.insert(row.run);
            if (auto key = AchievedLevel(row.name)) ++Level(*key).firstPasses;
        } else if (row.service == "ad-revenue") {
            revenueRuns_.insert(row.run);
            readable = readable && Revenue(row.name, params, run);
        }
        if (!readable) ++report_.unreadable;
    }

    PlayReport Finish() {
        report_.runs = static_cast<int64_t>(allRuns_.size());
        report_.analyticsRuns = static_cast<int64_t>(analyticsRuns_.size());
        report_.attributionRuns = static_cast<int64_t>(attributionRuns_.size());
        report_.revenueRuns = static_cast<int64_t>(revenueRuns_.size());
        for (auto& [key, level] : levels_) {
            std::sort(level.winSeconds.begin(), level.winSeconds.end());
            report_.levels.push_back(std::move(level));
        }
        // Every impression is in both when analytics is recorded; the revenue reports are
        // recorded in every run, so they are the ones counted.
        report_.adsFromRevenueReports = !revenueAds_.empty() || impressionAds_.empty();
        for (auto& [key, ad] : report_.adsFromRevenueReports ? revenueAds_ : impressionAds_)
            report_.ads.push_back(std::move(ad));
        std::stable_sort(report_.ads.begin(), report_.ads.end(),
                         [](const AdReport& a, const AdReport& b) { return a.revenue > b.revenue; });
        return std::move(report_);
    }

  private:
    LevelReport& Level(LevelKey key) {
        LevelReport& level = levels_[key];
        level.chapter = key.first;
        level.level = key.second;
        return level;
    }

    // False when the event's parameters cannot be read.
    bool Analytics(const std::string& name, const Json& params, RunState& run) {
        if (name == "level_start" || name == "level_fail" || name == "level_complete") {
            auto key = LevelOf(params);
            if (!key) return false;
            if (name == "level_start") {
                ++Level(*key).starts;
                run.level = key;
                run.lost = false;
            } else if (name == "level_fail") {
                ++Level(*key).fails;
                run.level = key;
                run.lost = true;
            } else if (run.level == key && run.lost) {
                // A lost level cannot be won any more: passed after the loss, it was skipped from
                // the lose popup (through a rewarded ad, or at once with the ads off).
                ++Level(*key).skips;
                run.lost = false;
            } else {
                auto seconds = Whole(params, "timeplayed");
                if (!seconds) return false;
                LevelReport& level = Level(*key);
                ++level.completes;
                level.winSeconds.push_back(*seconds);
            }
            return true;
        }
        if (name == "ads_reward_show" || name == "ads_reward_complete") {
            auto placement = Text(params, "placement");
            if (!placement) return false;
            if (name == "ads_reward_show")
                run.rewardedPlacement = *placement;
            else if (*placement == kHintPlacement && run.level)
                ++Level(*run.level).hints;
            return true;
        }
        if (name == "ad_impression") {
            auto format = Text(params, "ad_format");
            auto value = Amount(params, "value");
            if (!format || !value) return false;
            AddImpression(impressionAds_, *format, Text(params, "placement").value_or(""), *value, run);
        }
        return true;
    }

    bool Revenue(const std::string& name, const Json& params, RunState& run) {
        if (name != "ad_revenue") return true;
        auto revenue = Amount(params, "revenue");
        auto additional = params.find("additional");
        if (!revenue || additional == params.end() || !additional->is_object()) return false;
        auto format = Text(*additional, "ad_format");
        if (!format) return false;
        AddImpression(revenueAds_, *format, Text(*additional, "placement").value_or(""), *revenue, run);
        return true;
    }

    using Ads = std::map<std::pair<std::string, std::string>, AdReport>;
    static void AddImpression(Ads& ads, const std::string& format, std::string placement, double revenue,
                              const RunState& run) {
        // The game shows its ads without a placement; a rewarded ad's own request says which one
        // it was (the hint, the skip of a lost level), and its impression follows it at once.
        if (placement.empty() && format == es::AdFormatLabel(es::AdFormat::Rewarded))
            placement = run.rewardedPlacement;
        AdReport& ad = ads[{format, placement}];
        ad.format = format;
        ad.placement = placement;
        ++ad.impressions;
        ad.revenue += revenue;
    }

    PlayReport report_;
    std::map<LevelKey, LevelReport> levels_;
    Ads revenueAds_, impressionAds_;
    std::map<int64_t, RunState> runs_;
    std::set<int64_t> allRuns_, analyticsRuns_, attributionRuns_, revenueRuns_;
};

}  // namespace

PlayReport BuildPlayReport(const std::vector<es::StoredEvent>& rows) {
    Builder builder;
    for (const auto& row : rows) builder.Add(row);
    return builder.Finish();
}

}  // namespace app
