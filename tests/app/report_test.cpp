// The play report's figures from events as runs record them: the level funnel with skips told
// from wins, win times, hints, ads by format and placement, runs without analytics, events that
// cannot be read; and the page, which shows what the database holds as text only.
#include "app/report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/printable.h"

namespace {

namespace es = engine::services;
using app::AdReport;
using app::BuildPlayReport;
using app::LevelReport;
using app::PlayReport;

// Events in the order runs record them; each names its run.
class Events {
  public:
    Events& Add(int64_t run, const std::string& service, const std::string& name,
                nlohmann::ordered_json params = {}) {
        // Left-out parameters arrive as JSON null, which would be stored as the text "null"; an
        // empty object gives "{}", which reads as an event without parameters.
        if (params.is_null()) params = nlohmann::ordered_json::object();
        // The id and the time both come from the number of rows so far: the first event gets id 1
        // and second 00. The order of the calls is thus the order of the events.
        rows_.push_back({static_cast<int64_t>(rows_.size()) + 1, "2026-05-01 10:00:" + Two(rows_.size()), run,
                         service, name, params.dump()});
        return *this;
    }
    Events& Analytics(int64_t run, const std::string& name, nlohmann::ordered_json params = {}) {
        return Add(run, "analytics", name, std::move(params));
    }
    // Chapter and level are sent as text and count from 1, unlike the attribution names further
    // down, which count from 0.
    Events& Start(int64_t run, int chapter, int level) {
        return Analytics(run, "level_start",
                         {{"chapter", std::to_string(chapter)}, {"level", std::to_string(level)}});
    }
    Events& Fail(int64_t run, int chapter, int level) {
        return Analytics(
            run, "level_fail",
            {{"chapter", std::to_string(chapter)}, {"level", std::to_string(level)}, {"failcount", "1"}});
    }
    // A skip sends this same event, so a test tells the two apart by what it puts before the call,
    // not by another helper.
    Events& Complete(int64_t run, int chapter, int level, int seconds) {
        return Analytics(run, "level_complete",
                         {{"chapter", std::to_string(chapter)},
                          {"level", std::to_string(level)},
                          {"timeplayed", std::to_string(seconds)}});
    }
    // A rewarded ad as the game's ad manager reports it: shown, paid, reward granted.
    Events& Rewarded(int64_t run, const std::string& placement, double revenue = 0.012) {
        Analytics(run, "ads_reward_show", {{"placement", placement}});
        // The payment has to stand between show and complete. It names no placement itself, and
        // the report takes the one of the request that was shown before it.
        Revenue(run, "REWARDED", revenue);
        return Analytics(run, "ads_reward_complete", {{"placement", placement}});
    }
    // A paid impression: the analytics event and the ad-revenue report, both without a placement.
    Events& Revenue(int64_t run, const std::string& format, double revenue) {
        // One impression becomes two rows with the same revenue. A report that added both sources
        // together would count it twice.
        Analytics(
            run, "ad_impression",
            {{"ad_platform", "appLovin"}, {"ad_format", format}, {"placement", ""}, {"value", revenue}});
        return Add(run, "ad-revenue", "ad_revenue",
                   {{"revenue", revenue},
                    {"currency", "USD"},
                    {"additional", {{"ad_format", format}, {"placement", ""}}}});
    }
    // The reference lives as long as this object; a test that adds damaged rows by hand copies the
    // list first.
    const std::vector<es::StoredEvent>& Rows() const { return rows_; }

  private:
    // Gives seconds with two digits: 7 becomes "07.000". After sixty events the seconds start
    // again at 00 while the ids go on rising. The brackets around the choice are needed, as +
    // binds tighter than ?:.
    static std::string Two(size_t n) { return (n % 60 < 10 ? "0" : "") + std::to_string(n % 60) + ".000"; }
    std::vector<es::StoredEvent> rows_;
};

LevelReport Level(int chapter, int level, int64_t starts, int64_t completes, int64_t fails, int64_t skips,
                  std::vector<int64_t> winSeconds, int64_t hints = 0, int64_t firstPasses = 0) {
    // The values are matched by position, so this order must stay that of the fields in
    // LevelReport.
    return {chapter, level, starts, completes, fails, skips, std::move(winSeconds), hints, firstPasses};
}

// A completed level counts as a skip when the same run lost the same level and has not started it
// again since. In the restart case the second start clears the loss, which gives 2 starts, 1 win,
// 1 loss and the time 7; without that start the same pass is a skip and its 40 seconds are
// dropped.
TEST(PlayReport, ALevelPassedAfterItWasLostIsASkipAndOnlyWinsCarryTheirTime) {
    struct Case {
        const char* what;
        Events events;
        LevelReport expected;
    };
    const Case cases[] = {
        {"a win", Events().Start(1, 1, 2).Complete(1, 1, 2, 12), Level(1, 2, 1, 1, 0, 0, {12})},
        {"a loss, then the skip through a rewarded ad",
         Events().Start(1, 1, 2).Fail(1, 1, 2).Rewarded(1, "popup_lose_next").Complete(1, 1, 2, 40),
         Level(1, 2, 1, 0, 1, 1, {})},
        {"a loss, then the skip with the ads off (no ad events)",
         Events().Start(1, 1, 2).Fail(1, 1, 2).Complete(1, 1, 2, 40), Level(1, 2, 1, 0, 1, 1, {})},
        {"a loss, the restart, then a win",
         Events().Start(1, 1, 2).Fail(1, 1, 2).Start(1, 1, 2).Complete(1, 1, 2, 7),
         Level(1, 2, 2, 1, 1, 0, {7})},
        {"a loss in one run and a pass in the next: runs are apart",
         Events().Start(1, 1, 2).Fail(1, 1, 2).Start(2, 1, 2).Complete(2, 1, 2, 9),
         Level(1, 2, 2, 1, 1, 0, {9})},
        {"a loss of another level before it",
         Events().Start(1, 1, 1).Fail(1, 1, 1).Start(1, 1, 2).Complete(1, 1, 2, 5),
         Level(1, 2, 1, 1, 0, 0, {5})},
    };
    for (const Case& c : cases) {
        PlayReport r = BuildPlayReport(c.events.Rows());
        // Points into r.levels, which is not changed while the pointer is in use. The last case
        // also has a row for level 1-1, so the row is looked up and not taken by position.
        const LevelReport* found = nullptr;
        for (const auto& l : r.levels)
            if (l.chapter == 1 && l.level == 2) found = &l;
        ASSERT_NE(found, nullptr) << c.what;
        EXPECT_EQ(*found, c.expected) << c.what;
        EXPECT_EQ(r.unreadable, 0) << c.what;
    }
}

TEST(PlayReport, LevelsComeInChapterOrderAndTheTimesAreMediansAndNinetiethPercentilesByNearestRank) {
    Events e;
    // The seconds are given out of order, so the sorted list expected below is the report's own
    // work.
    for (int seconds : {50, 10, 90, 30, 70, 20, 80, 40, 60, 100}) e.Start(1, 2, 1).Complete(1, 2, 1, seconds);
    // Level 10 is recorded before level 9, and as text "10" would also sort before "9"; the report
    // must order levels as numbers.
    e.Start(1, 1, 10).Complete(1, 1, 10, 65).Start(1, 1, 9).Fail(1, 1, 9);
    PlayReport r = BuildPlayReport(e.Rows());
    ASSERT_EQ(r.levels.size(), 3u);
    EXPECT_EQ(r.levels[0].level, 9);
    EXPECT_EQ(r.levels[1].level, 10);
    EXPECT_EQ(r.levels[2].chapter, 2);
    EXPECT_EQ(r.levels[2].winSeconds, (std::vector<int64_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    std::string text = app::ReportText(r);
    // Ten wins: the median is the 5th, the 90th percentile the 9th.
    EXPECT_NE(
        text.find("  2-1        10         10       0        0             0        50 s  1 min 30 s      0"),
        std::string::npos)
        << text;
    // With a single win the median and the 90th percentile are the same sample, 65 seconds, shown
    // as 1 min 5 s. Level 1-9 below has no win and shows dashes, not zeros.
    EXPECT_NE(
        text.find("  1-10        1          1       0        0             0   1 min 5 s   1 min 5 s      0"),
        std::string::npos)
        << text;
    EXPECT_NE(
        text.find("  1-9         1          0       1        0             0           -           -      0"),
        std::string::npos)
        << text;
}

TEST(PlayReport, HintsAreTheHintAdsRewardedWhileALevelWasPlayedInTheSameRun) {
    Events e;
    e.Start(1, 1, 3)
        .Analytics(1, "ads_reward_offer", {{"placement", "gameplay_hint"}})  // the button is set up: no hint
        .Rewarded(1, "button_hint")
        .Rewarded(1, "button_hint")
        .Analytics(1, "ads_reward_show",
                   {{"placement", "button_hint"}})  // shown, but closed before its reward
        .Fail(1, 1, 3)
        .Rewarded(1, "popup_lose_next")  // a skip, not a hint
        .Complete(1, 1, 3, 30)
        .Start(2, 1, 4)
        .Rewarded(2, "button_hint")
        .Rewarded(3, "button_hint");  // a run that started no level: no level to count it for
    // Run 1 earns 2 hints for level 1-3: the offer, the ad closed early and the skip add none. Run
    // 2 earns 1 for level 1-4, and the hint of run 3 must not create a third level.
    PlayReport r = BuildPlayReport(e.Rows());
    ASSERT_EQ(r.levels.size(), 2u);
    EXPECT_EQ(r.levels[0].hints, 2);
    EXPECT_EQ(r.levels[0].skips, 1);
    EXPECT_EQ(r.levels[1].hints, 1);
}

TEST(PlayReport, AdsAreCountedOnceByFormatAndPlacementAndRewardedAdsTakeThePlacementOfTheirRequest) {
    Events e;
    e.Revenue(1, "BANNER", 0.0004)
        .Revenue(1, "BANNER", 0.0004)
        .Start(1, 1, 2)
        .Rewarded(1, "button_hint", 0.015)
        .Revenue(1, "INTER", 0.004)
        .Fail(1, 1, 2)
        .Rewarded(1, "popup_lose_next", 0.02)
        .Rewarded(1, "popup_lose_next", 0.02);
    // A development run: no analytics, so its rewarded impression names no placement.
    e.Add(2, "ad-revenue", "ad_revenue",
          {{"revenue", 0.012}, {"additional", {{"ad_format", "REWARDED"}, {"placement", ""}}}});
    // Seven impressions in five groups: 2 banners, 1 hint, 1 interstitial, 2 skips and the unnamed
    // rewarded ad of run 2. Their revenue is 0.0008 + 0.015 + 0.004 + 0.04 + 0.012 = 0.0718, the
    // total expected in the text.
    PlayReport r = BuildPlayReport(e.Rows());
    EXPECT_TRUE(r.adsFromRevenueReports);
    ASSERT_EQ(r.ads.size(), 5u);
    // By revenue, the highest first.
    EXPECT_EQ(r.ads[0], (AdReport{"REWARDED", "popup_lose_next", 2, 0.04}));
    EXPECT_EQ(r.ads[1].placement, "button_hint");
    EXPECT_EQ(r.ads[1].impressions, 1);
    EXPECT_EQ(r.ads[2], (AdReport{"REWARDED", "", 1, 0.012}));
    EXPECT_EQ(r.ads[3], (AdReport{"INTER", "", 1, 0.004}));
    EXPECT_EQ(r.ads[4].format, "BANNER");
    EXPECT_EQ(r.ads[4].impressions, 2);
    EXPECT_DOUBLE_EQ(r.ads[4].revenue, 0.0008);
    std::string text = app::ReportText(r);
    EXPECT_NE(text.find("Rewarded      popup_lose_next            2         0.0400"), std::string::npos)
        << text;
    EXPECT_NE(text.find("total                                    7         0.0718"), std::string::npos)
        << text;

    // Without revenue reports, the analytics impressions are what there is.
    Events analyticsOnly;
    // No payment reaches the ad-revenue service here, so the report falls back to the impression
    // events and takes their value as revenue. The rewarded one still gets its placement from the
    // show before it; the MREC event has no placement key and ends up with an empty one.
    analyticsOnly.Start(1, 1, 1).Analytics(1, "ads_reward_show", {{"placement", "button_hint"}});
    analyticsOnly.Analytics(1, "ad_impression",
                            {{"ad_format", "REWARDED"}, {"placement", ""}, {"value", 0.5}});
    analyticsOnly.Analytics(1, "ad_impression", {{"ad_format", "MREC"}, {"value", 0.25}});
    PlayReport fromImpressions = BuildPlayReport(analyticsOnly.Rows());
    EXPECT_FALSE(fromImpressions.adsFromRevenueReports);
    EXPECT_EQ(fromImpressions.ads,
              (std::vector<AdReport>{{"REWARDED", "button_hint", 1, 0.5}, {"MREC", "", 1, 0.25}}));
}

TEST(PlayReport, RunsWithoutAnalyticsGiveTheFirstPassesFromAttributionAndTheReportSaysWhatIsAbsent) {
    Events e;
    e.Add(1, "attribution", "af_level_achieved_0_0")
        .Add(1, "attribution", "af_inters_api_called")
        .Add(1, "attribution", "af_level_achieved")  // the other event of that name, with a level value
        .Add(1, "attribution", "af_level_achieved_0_x")
        .Add(1, "ad-revenue", "ad_revenue", {{"revenue", 0.0004}, {"additional", {{"ad_format", "BANNER"}}}})
        .Add(2, "attribution", "af_level_achieved_0_1")
        .Add(2, "attribution", "af_level_achieved_1_0");
    // The numbers in an attribution name count from 0, so 0_0 is level 1-1 and 1_0 is level 2-1.
    // The name without numbers and the one ending in x add no level.
    PlayReport r = BuildPlayReport(e.Rows());
    EXPECT_EQ(r.runs, 2);
    EXPECT_EQ(r.analyticsRuns, 0);
    EXPECT_EQ(r.attributionRuns, 2);
    EXPECT_EQ(r.revenueRuns, 1);
    EXPECT_EQ(r.levels,
              (std::vector<LevelReport>{Level(1, 1, 0, 0, 0, 0, {}, 0, 1), Level(1, 2, 0, 0, 0, 0, {}, 0, 1),
                                        Level(2, 1, 0, 0, 0, 0, {}, 0, 1)}));
    std::string text = app::ReportText(r);
    EXPECT_NE(text.find("No analytics events: only a shipped run records them"), std::string::npos) << text;
    EXPECT_NE(text.find("  level  first passes\n  1-1               1\n"), std::string::npos) << text;
    std::string page = app::ReportPage(r, "events.db", "today");
    EXPECT_NE(page.find("No analytics events: only a shipped run records them"), std::string::npos);
    EXPECT_NE(page.find("First passes"), std::string::npos);
    // First passes are known but times are not, so the page must leave the chart out and not draw
    // it empty.
    EXPECT_EQ(page.find("Time to win"), std::string::npos) << "a chart of figures that are absent";

    // Mixed with a shipped run, the page says which runs count where.
    e.Start(3, 1, 1).Complete(3, 1, 1, 4).Add(3, "attribution", "af_level_achieved_0_0");
    // Level 1-1 now has 2 first passes, from runs 1 and 3, but its start and win come from run 3
    // alone. Runs 1 and 2 are the two without analytics that the text mentions.
    PlayReport mixed = BuildPlayReport(e.Rows());
    EXPECT_EQ(mixed.analyticsRuns, 1);
    EXPECT_EQ(mixed.levels[0], Level(1, 1, 1, 1, 0, 0, {4}, 0, 2));
    EXPECT_NE(app::ReportText(mixed).find("2 runs recorded no analytics events"), std::string::npos);
}

TEST(PlayReport, EventsThatCannotBeReadAreCountedAndLeftOut) {
    Events e;
    e.Start(1, 1, 1);
    // From here on every event is unreadable in its own way: a word for a number, a level below 1,
    // a number beyond 32 bits, a negative time, a placement that is not text, a revenue that is
    // text or negative, and revenue without its additional part.
    e.Analytics(1, "level_start", {{"chapter", "one"}, {"level", "1"}});
    e.Analytics(1, "level_start", {{"chapter", "1"}, {"level", "0"}});
    e.Analytics(1, "level_start", {{"chapter", "1"}, {"level", "-2"}});
    e.Analytics(1, "level_start", {{"chapter", "1"}, {"level", "99999999999"}});
    e.Analytics(1, "level_complete", {{"chapter", "1"}, {"level", "1"}, {"timeplayed", "-3"}});
    e.Analytics(1, "ads_reward_complete", {{"placement", 7}});
    e.Add(1, "ad-revenue", "ad_revenue", {{"revenue", "a lot"}, {"additional", {{"ad_format", "BANNER"}}}});
    e.Add(1, "ad-revenue", "ad_revenue", {{"revenue", -1.0}, {"additional", {{"ad_format", "BANNER"}}}});
    e.Add(1, "ad-revenue", "ad_revenue", {{"revenue", 0.1}});
    // The helper writes valid JSON objects, so broken text and an array have to be added to a copy
    // by hand.
    std::vector<es::StoredEvent> rows = e.Rows();
    rows.push_back({99, "2026-05-01 10:01:00.000", 1, "analytics", "level_start", "{ not json"});
    rows.push_back({100, "2026-05-01 10:01:01.000", 1, "analytics", "level_start", "[1, 1]"});
    PlayReport r = BuildPlayReport(rows);
    // Nine events above and the two added rows make 11; with the one good start, 12 events in all.
    // An unreadable event still counts as an event.
    EXPECT_EQ(r.unreadable, 11);
    EXPECT_EQ(r.events, 12);
    EXPECT_EQ(r.levels, (std::vector<LevelReport>{Level(1, 1, 1, 0, 0, 0, {})}));
    EXPECT_TRUE(r.ads.empty());
    EXPECT_NE(app::ReportText(r).find("11 events could not be read and are left out."), std::string::npos);
    EXPECT_EQ(r.firstTime, "2026-05-01 10:00:00.000");
    // This is the time of an unreadable row: the period covers all rows, not just those that gave
    // figures.
    EXPECT_EQ(r.lastTime, "2026-05-01 10:01:01.000");
}

TEST(PlayReportPage, ShowsWhatTheDatabaseHoldsAsTextAndLoadsAndRunsNothing) {
    Events e;
    // A level with a win puts the level figures on the page too, so the checks cover more than the
    // ad table.
    e.Start(1, 1, 1).Complete(1, 1, 1, 3);
    e.Add(1, "ad-revenue", "ad_revenue",
          {{"revenue", 0.5},
           {"additional",
            {{"ad_format", "<script>alert(1)</script>"}, {"placement", "\"><img src=x onerror=y>&'"}}}});
    std::string page =
        app::ReportPage(BuildPlayReport(e.Rows()), "/data/<dir>/events.db", "2026-05-01 10:00");
    // The search is for the opening of the tag anywhere, so it forbids scripts of the page's own
    // as well as the one from the database.
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<img"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("&quot;&gt;&lt;img src=x onerror=y&gt;&amp;&#39;"), std::string::npos);
    EXPECT_NE(page.find("/data/&lt;dir&gt;/events.db"), std::string::npos);
    // The policy blocks every kind of loading and allows inline styles alone, a second barrier
    // behind the escaping.
    EXPECT_NE(page.find("content=\"default-src 'none'; style-src 'unsafe-inline'\""), std::string::npos);
    // Nothing to fetch: the only addresses are the namespaces of the markup.
    std::string rest = page;
    // Every occurrence is erased, so any address that remains in the copy is one that the page
    // should not contain.
    for (const char* ns : {"http://www.w3.org/1999/xhtml", "http://www.w3.org/2000/svg"})
        for (size_t at; (at = rest.find(ns)) != std::string::npos;) rest.erase(at, std::string(ns).size());
    EXPECT_EQ(rest.find("://"), std::string::npos);
    EXPECT_EQ(rest.find("url("), std::string::npos);
}

// A database may hold any bytes: on the terminal and in the page (which stays valid HTML and XML)
// what is not UTF-8, and every control character, shows as "\xNN".
TEST(PlayReportPage, TextsThatAreNotUtf8AndControlCharactersAreShownEscapedOnTheTerminalAndInThePage) {
    Events e;
    // The placement holds C2 9B, valid UTF-8 for a control character, so checking the encoding
    // alone would let it through. Its literal is split in two because a hex escape takes in every
    // hex digit after it, and the 1 would become part of it.
    e.Add(1, "ad-revenue", "ad_revenue",
          {{"revenue", 0.5}, {"additional", {{"ad_format", "BAN\x1b[2JNER\x07"}, {"placement", "p\xc2\x9b" "1m\x7f"}}}});
    std::vector<es::StoredEvent> rows = e.Rows();
    // The time is a column of its own and not part of the JSON, so bad bytes reach the report
    // without any parser having seen them.
    rows[0].time = "\xff\x1b]0;title\x07" + rows[0].time;
    rows.push_back({2, "2026-05-01 10:00:05.000\xfe", 1, "ad-revenue", "ad_revenue", "{\"revenue\":\"\xff\"}"});
    PlayReport r = BuildPlayReport(rows);
    // The byte FF inside the second row's JSON is not valid UTF-8, so that event is refused as a
    // whole.
    EXPECT_EQ(r.unreadable, 1);
    // Widths are taken after escaping: the format has 11 bytes but shows as 17 characters, and the
    // placement column starts two spaces after that. Padding by the raw length would push the
    // columns out of line.
    std::string text = app::ReportText(r);
    std::string page = app::ReportPage(r, "/data/\x1b[1m/events.db\xff", "2026-05-01 10:00");
    EXPECT_TRUE(testtext::Printable(text)) << text;
    EXPECT_TRUE(testtext::Printable(page)) << page;
    // The same escaped spellings must appear in both outputs; the double backslashes here stand
    // for one visible backslash.
    for (const std::string* shown : {&text, &page}) {
        EXPECT_NE(shown->find("BAN\\x1b[2JNER\\x07"), std::string::npos) << *shown;
        EXPECT_NE(shown->find("p\\xc2\\x9b1m\\x7f"), std::string::npos) << *shown;
        EXPECT_NE(shown->find("\\xff\\x1b]0;title\\x07"), std::string::npos) << *shown;
    }
    EXPECT_NE(page.find("/data/\\x1b[1m/events.db\\xff"), std::string::npos);
    // The columns line up on the terminal as they are shown.
    EXPECT_NE(text.find("  format             placement        impressions  revenue (USD)\n"
                        "  BAN\\x1b[2JNER\\x07  p\\xc2\\x9b1m\\x7f            1         0.5000\n"),
              std::string::npos)
        << text;
}

}  // namespace
