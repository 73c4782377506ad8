// End to end: `trinkit report` on an events database that headless runs made by playing the first
// chapter's levels as players do (shipped runs through the boot: wins, losses, a skip through the
// lose popup, a hint bought with an ad) and a development run; its numbers against what was played
// and what the database holds, and its page in a headless browser. A database that is missing,
// empty or damaged gets a clear message and no page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/trinkit_runner.h"
#include "engine/render/sprite.h"
#include "engine/services/event_store.h"
#include "engine/store/sqlite.h"
#include "engine/testing/testing.h"
#include "support/pixels.h"

namespace {

namespace es = engine::services;
namespace fs = std::filesystem;
using e2e::Quote;

const fs::path kChapter = fs::path(TRINKIT_TEST_DATA) / "chapter1";

// What a chapter script does in its level, without its quit: to play on in the same run.
std::string Steps(const std::string& script) {
    std::istringstream lines(e2e::ReadText(kChapter / script));
    std::string out;
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("#") && line != "quit") out += line + "\n";
    return out;
}

// A new player: the boot, then the first level.
std::string FirstLevel() {
    return "network on\nwait 4.5\n" + Steps("level_1_win.txt") + "quit\n";
}

// A returning player: the boot to the home screen and its app-open ad, then play on from there.
std::string Session() {
    return "network on\nwait 6\nad close\nwait 0.5\ntap-object HomeCanvas/PanelHome/ButtonPlay\nwait 2\n" +
           // Level 2 won, then next: an interstitial shows and level 3 loads under it.
           Steps("level_2_win.txt") + "wait 0.5\ntap-object GameCanvas/Popups/PopupWin/Card/Next\nwait 2\n" +
           "ad close\nwait 1.5\n" +
           // Level 3 lost, then skipped through the rewarded ad; level 4 loads under it.
           Steps("level_3_lose.txt") +
           "wait 0.5\ntap-object GameCanvas/Popups/PopupLose/Card/Skip\nwait 5.5\n" + "ad close\nwait 1.5\n" +
           // Level 4 won, then next: too soon after the last full-screen ad for an interstitial.
           Steps("level_4_win.txt") + "tap-object GameCanvas/Popups/PopupWin/Card/Next\nwait 3.5\n" +
           // No hint in stock: the rewarded ad refills it; then level 5 is lost.
           "tap-object GameCanvas/Panel/ButtonHint\nwait 5.5\nad close\nwait 0.5\n" +
           Steps("level_5_lose.txt") + "quit\n";
}

// The words of the terminal's first line whose words begin with `leading`, or none.
std::vector<std::string> Line(const std::string& output, const std::vector<std::string>& leading) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string w; words >> w;) row.push_back(w);
        if (row.size() >= leading.size() && std::equal(leading.begin(), leading.end(), row.begin()))
            return row;
    }
    return {};
}

// Chromium from the PATH (or TRINKIT_CHROMIUM); empty when there is none.
std::string FindChromium() {
    if (const char* set = std::getenv("TRINKIT_CHROMIUM"); set && *set) return set;
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string dir; std::getline(path, dir, ':');)
        for (const char* name : {"chromium", "chromium-browser"})
            if (fs::path candidate = fs::path(dir) / name; access(candidate.c_str(), X_OK) == 0)
                return candidate;
    return {};
}

// A headless browser with a profile of its own that asks the network for nothing of its own.
class Browser {
  public:
    explicit Browser(std::string binary) : binary_(std::move(binary)) {}
    // The document as the browser built it.
    std::string Dom(const fs::path& page) { return Run("--dump-dom " + Url(page)); }
    void Screenshot(const fs::path& page, const fs::path& png) {
        Run("--window-size=1100,1400 --hide-scrollbars --screenshot=" + Quote(png) + " " + Url(page));
    }

  private:
    static std::string Url(const fs::path& page) { return Quote("file://" + fs::absolute(page).string()); }
    std::string Run(const std::string& args) {
        std::string cmd =
            Quote(binary_) +
            " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
            " --disable-component-update --disable-sync --user-data-dir=" +
            Quote(profile_.Path()) + (geteuid() == 0 ? " --no-sandbox " : " ") + args + " 2>/dev/null";
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return out;
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
        return out;
    }
    std::string binary_;
    engine::testing::TempDir profile_;
};

class ReportRun : public ::testing::Test {
  protected:
    fs::path Data() const { return dir.Path() / "data"; }
    void Play(const fs::path& script, const std::string& options = "") {
        e2e::Result r = e2e::RunTrinkit("--headless " + options + " --data-dir " + Quote(Data()) +
                                        " --script " + Quote(script));
        ASSERT_EQ(r.code, 0) << script << "\n" << r.output;
    }
    e2e::Result Report(const std::string& args = "") {
        return e2e::RunTrinkit("report --data-dir " + Quote(Data()) + " " + args);
    }
    engine::testing::TempDir dir;
};

TEST_F(ReportRun, PlayedLevelsGiveTheirFunnelTimesRunsAndAdsOnTheTerminalAndInAPageThatABrowserOpens) {
    // A new player's shipped run (no --dev) boots into the first level and wins it. The next run
    // boots home (under the app-open ad of a returning player), plays on: wins the second level,
    // loses the third and skips it through the lose popup's rewarded ad, wins the fourth, buys a
    // hint with a rewarded ad in the fifth and loses it. A development run then wins the fifth,
    // recording only attribution and ad revenue.
    ASSERT_NO_FATAL_FAILURE(Play(dir.Write("first.txt", FirstLevel())));
    ASSERT_EQ(e2e::RunTrinkit("prefs set-field GameData HintAmount 0 --data-dir " + Quote(Data())).code, 0);
    ASSERT_NO_FATAL_FAILURE(Play(dir.Write("session.txt", Session())));
    ASSERT_NO_FATAL_FAILURE(Play(kChapter / "level_5_win.txt", "--dev --level 1-5"));

    // What the database holds: each level's time played when it was passed, and the paid
    // impressions of each format.
    es::EventQueryResult events = es::QueryEvents(Data() / "events.db", {.runs = es::EventRuns::All});
    ASSERT_EQ(events.status, es::EventQueryResult::Status::Ok) << events.message;
    std::map<std::string, std::string> passSeconds;
    std::map<std::string, std::pair<int, double>> paid;  // impressions and revenue by format
    for (const auto& e : events.rows) {
        auto p = nlohmann::json::parse(e.parameters);
        if (e.name == "level_complete") passSeconds[p["level"].get<std::string>()] = p["timeplayed"];
        if (e.name == "ad_revenue") {
            auto& [impressions, revenue] = paid[p["additional"]["ad_format"].get<std::string>()];
            ++impressions;
            revenue += p["revenue"].get<double>();
        }
    }
    ASSERT_EQ(passSeconds.size(), 4u) << "a shipped headless run keeps its analytics events";
    ASSERT_EQ(paid["REWARDED"].first, 2) << "the skip's ad and the hint's";
    ASSERT_GE(paid["BANNER"].first, 3) << "every run's banner paid";
    ASSERT_EQ(paid["INTER"].first, 1);

    fs::path page = dir.Path() / "page.html";
    e2e::Result r = Report("--out " + Quote(page));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.rfind("3 runs (app starts)", 0), 0u) << r.output;
    EXPECT_NE(r.output.find("Runs with events of analytics 2, attribution 3, ad revenue 3"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("1 run recorded no analytics events (a development run"), std::string::npos)
        << r.output;
    // One win each: its time is the median and the 90th percentile.
    auto won = [&](const std::string& level) {
        return std::vector<std::string>{passSeconds[level], "s", passSeconds[level], "s"};
    };
    const std::vector<std::string> none{"-", "-"};
    struct Row {
        std::string level;
        std::vector<std::string> counts;  // starts, completed, failed, skipped, first passes
        std::vector<std::string> times;   // median and 90th percentile
        std::string hints;
    };
    const Row rows[] = {
        {"1-1", {"1", "1", "0", "0", "1"}, won("1"), "0"},
        {"1-2", {"1", "1", "0", "0", "1"}, won("2"), "0"},
        {"1-3", {"1", "0", "1", "1", "1"}, none, "0"},  // skipped: no win, no time
        {"1-4", {"1", "1", "0", "0", "1"}, won("4"), "0"},
        {"1-5", {"1", "0", "1", "0", "1"}, none, "1"},  // the first pass is the development run's
    };
    for (const Row& row : rows) {
        std::vector<std::string> want{row.level};
        want.insert(want.end(), row.counts.begin(), row.counts.end());
        want.insert(want.end(), row.times.begin(), row.times.end());
        want.push_back(row.hints);
        EXPECT_EQ(Line(r.output, {row.level}), want) << r.output;
    }
    auto money = [](double amount) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", amount);
        return std::string(text);
    };
    const std::pair<std::string, std::vector<std::string>> shown[] = {{"BANNER", {"Banner", "-"}},
                                                                      {"MREC", {"Medium", "rectangle", "-"}},
                                                                      {"INTER", {"Interstitial", "-"}}};
    for (const auto& [format, words] : shown) {
        std::vector<std::string> want = words;
        want.insert(want.end(), {std::to_string(paid[format].first), money(paid[format].second)});
        EXPECT_EQ(Line(r.output, {words[0]}), want) << r.output;
    }
    // The rewarded ads under the placements of their requests.
    std::string rewarded = money(paid["REWARDED"].second / 2);
    for (const char* placement : {"button_hint", "popup_lose_next"})
        EXPECT_EQ(Line(r.output, {"Rewarded", placement}),
                  (std::vector<std::string>{"Rewarded", placement, "1", rewarded}))
            << r.output;
    EXPECT_NE(r.output.find("The page: " + page.string()), std::string::npos) << r.output;
    std::string html = e2e::ReadText(page);
    ASSERT_FALSE(html.empty());
    EXPECT_EQ(html.find("<script"), std::string::npos);

    std::string chromium = FindChromium();
    if (chromium.empty()) GTEST_SKIP() << "no chromium on the PATH (scripts/setup-deps installs it)";
    Browser browser(chromium);
    // Read as HTML: the document has the figures and its charts.
    std::string dom = browser.Dom(page);
    EXPECT_NE(dom.find("<h1>Play report</h1>"), std::string::npos) << dom.substr(0, 2000);
    EXPECT_NE(dom.find("<td class=\"t\">1-3</td><td>1</td><td>0</td><td>1</td><td>1</td><td>1</td>"),
              std::string::npos)
        << dom;
    size_t charts = 0;
    for (size_t at = 0; (at = dom.find("<svg", at)) != std::string::npos; ++at) ++charts;
    EXPECT_EQ(charts, 4u) << "the funnel, the times, the hints and the ads";
    // Read as XML, which takes no slip: an unclosed or misnested tag would show a parser error.
    fs::path strict = dir.Path() / "page.xhtml";
    fs::copy_file(page, strict);
    std::string xml = browser.Dom(strict);
    EXPECT_NE(xml.find("Play report"), std::string::npos) << xml.substr(0, 2000);
    EXPECT_EQ(xml.find("parsererror"), std::string::npos) << xml.substr(0, 2000);
    // Drawn: the page's background, and the funnel's bars in their colours.
    fs::path png = dir.Path() / "page.png";
    browser.Screenshot(page, png);
    std::string error;
    auto shot = engine::Sprite::FromFile(png.string(), &error);
    ASSERT_TRUE(shot) << error;
    engine::SpritePixels pixels;
    ASSERT_TRUE(shot->ReadPixels(pixels, &error)) << error;
    EXPECT_TRUE(
        testpixels::Near(pixels.ColorAt(5, 5), engine::Color{0xf4 / 255.f, 0xf5 / 255.f, 0xf9 / 255.f, 1}));
    for (engine::Color bar : {engine::Color{0x5b / 255.f, 0x6c / 255.f, 1, 1},
                              engine::Color{0x22 / 255.f, 0xa0 / 255.f, 0x6b / 255.f, 1},
                              engine::Color{0xe5 / 255.f, 0x48 / 255.f, 0x4d / 255.f, 1}}) {
        bool seen = false;
        for (int y = 0; y < pixels.height && !seen; y += 2)
            for (int x = 0; x < pixels.width && !seen; x += 2)
                seen = testpixels::Near(pixels.ColorAt(x, y), bar, 0.02f);
        EXPECT_TRUE(seen) << "a bar of colour " << bar.r << ", " << bar.g << ", " << bar.b;
    }
}

TEST_F(ReportRun, AMissingEmptyOrDamagedDatabaseIsSaidAndNoPageIsWritten) {
    fs::path page = dir.Path() / "page.html";
    fs::path db = Data() / "events.db";
    fs::create_directories(Data());
    std::string shape = R"(CREATE TABLE events(id INTEGER PRIMARY KEY, what TEXT);)";
    std::string empty =
        "CREATE TABLE events(id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL, run INTEGER NOT NULL, "
        "service TEXT NOT NULL, name TEXT NOT NULL, parameters TEXT NOT NULL);";
    struct Case {
        const char* what;
        std::string sql;      // run on a new database; empty: no database
        std::string garbage;  // written in its place instead
        const char* says;
    };
    const Case cases[] = {
        {"missing", "", "", "there is no events database"},
        {"empty", empty, "", "the events database holds no events yet; no report is written"},
        {"without tables (a first run stopped as it made it)", "PRAGMA journal_mode=WAL", "",
         "the events database holds no events yet; no report is written"},
        {"of another shape", shape, "", "the events database cannot be read"},
        {"not a database", "", std::string(8192, 'x'), "the events database cannot be read"},
    };
    for (const Case& c : cases) {
        fs::remove(db);
        if (!c.sql.empty()) {
            sqlite3* handle = nullptr;
            ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
            EXPECT_EQ(engine::sqlite::Exec(handle, c.sql.c_str()), "") << c.what;
            sqlite3_close(handle);
        }
        if (!c.garbage.empty()) std::ofstream(db, std::ios::binary) << c.garbage;
        std::string before = e2e::ReadText(db);
        { std::ofstream(page) << "last week's page"; }
        e2e::Result r = Report("--out " + Quote(page));
        EXPECT_EQ(r.code, 1) << c.what << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.what << "\n" << r.output;
        EXPECT_EQ(e2e::ReadText(page), "last week's page") << c.what;
        EXPECT_EQ(e2e::ReadText(db), before) << c.what << ": the report only reads";
        EXPECT_EQ(fs::exists(db), !c.sql.empty() || !c.garbage.empty()) << c.what;
    }
}

TEST_F(ReportRun, APageThatCannotGoWhereItIsToldLeavesNothingAndTheDatabaseIsNeverItsPlace) {
    {
        es::EventStore store(Data() / "events.db");
        store.Record("attribution", "af_level_achieved_0_0", nlohmann::ordered_json::object());
    }
    std::string before = e2e::ReadText(Data() / "events.db");
    e2e::Result self = Report("--out " + Quote(Data() / "events.db"));
    EXPECT_EQ(self.code, 2) << self.output;
    EXPECT_NE(self.output.find("--out names the events database itself"), std::string::npos) << self.output;
    EXPECT_EQ(e2e::ReadText(Data() / "events.db"), before);

    fs::path nowhere = dir.Path() / "no such folder" / "page.html";
    e2e::Result missing = Report("--out " + Quote(nowhere));
    EXPECT_EQ(missing.code, 1) << missing.output;
    EXPECT_NE(missing.output.find("the page is not written"), std::string::npos) << missing.output;
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));

    e2e::Result folder = Report("--out " + Quote(dir.Path()));
    EXPECT_EQ(folder.code, 1) << folder.output;
    EXPECT_NE(folder.output.find("is a folder"), std::string::npos) << folder.output;

    e2e::Result fine = Report();  // the page goes to the data folder
    EXPECT_EQ(fine.code, 0) << fine.output;
    EXPECT_TRUE(fs::exists(Data() / "report.html"));
    EXPECT_FALSE(fs::exists(Data() / "report.html.part"));

    // The page is written to a file of its own, made new: a symlink of the temporary file's name
    // (or a file left there) is not written through, and stays as it is.
    fs::path elsewhere = dir.Write("elsewhere.txt", "not the report's");
    fs::create_symlink(elsewhere, Data() / "report.html.part");
    fs::remove(Data() / "report.html");
    e2e::Result beside = Report();
    EXPECT_EQ(beside.code, 0) << beside.output;
    EXPECT_EQ(e2e::ReadText(elsewhere), "not the report's");
    EXPECT_TRUE(fs::is_symlink(Data() / "report.html.part"));
    EXPECT_FALSE(fs::is_symlink(Data() / "report.html"));
    EXPECT_NE(e2e::ReadText(Data() / "report.html").find("<h1>Play report</h1>"), std::string::npos);
    EXPECT_FALSE(fs::exists(Data() / "report.html.part-2"));

    e2e::Result usage = e2e::RunTrinkit("report --outfile x.html");
    EXPECT_EQ(usage.code, 2) << usage.output;
    EXPECT_NE(usage.output.find("usage: trinkit report"), std::string::npos) << usage.output;
}

}  // namespace
