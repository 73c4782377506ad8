// The services' settings file: its problems, where it is found, and the shipped file.
#include <gtest/gtest.h>

#include "services_fixture.h"

namespace services_test {
namespace {

// Reads settings from JSON text, drops the settings themselves and returns the problems as text,
// in the order the reader noted them. The text has to be well-formed JSON, because nlohmann's
// parse throws on anything else before the reader runs; wrong fields, types and ranges are what it
// can report.
std::vector<std::string> Problems(const std::string& json) {
    engine::ReadContext ctx("services.json");
    es::ReadServiceSettingsJson(nlohmann::json::parse(json), ctx);
    std::vector<std::string> out;
    for (const auto& p : ctx.Problems()) out.push_back(p.ToString());
    return out;
}

TEST(ServiceSettingsFile, EachProblemNamesItsPlace) {
    struct Case {
        const char* json;
        const char* problem;
    };
    // A place is written as field names joined by dots, with a list position in brackets counted
    // from 0: the bad second entry of the banner's fill is fill[1]. When the document itself is
    // the wrong kind of value, as with [1], no field path follows the file name.
    const std::vector<Case> cases = {
        {R"({"mediation": {"interstitial": {"fil": 1}}})",
         "services.json: mediation.interstitial: FullScreenAdSettings has no field 'fil'"},
        {R"({"mediation": {"interstitial": {"loadLatency": "soon"}}})",
         "services.json: mediation.interstitial.loadLatency: expected a number, found the text \"soon\""},
        {R"({"mediation": {"rewarded": {"loadLatency": -1}}})",
         "services.json: mediation.rewarded.loadLatency: must be 0 or more, found -1.0"},
        {R"({"mediation": {"banner": {"fill": 1.5}}})",
         "services.json: mediation.banner.fill: a chance is from 0 to 1, found the number 1.5"},
        {R"({"mediation": {"banner": {"fill": ["ok", "nofill"]}}})",
         "services.json: mediation.banner.fill[1]: expected one of \"ok\", \"no-fill\", \"error\", found the text \"nofill\""},
        {R"({"mediation": {"mrec": {"fill": "sometimes"}}})",
         "services.json: mediation.mrec.fill: expected a chance from 0 to 1, true, false or a list of \"ok\", \"no-fill\", "
         "\"error\", found the text \"sometimes\""},
        {R"({"mediation": {"rewarded": {"rewardGranted": ["yes"]}}})",
         "services.json: mediation.rewarded.rewardGranted[0]: expected one of \"granted\", \"withheld\", \"twice\", \"late\", found the text \"yes\""},
        {R"({"mediation": {"interstitial": {"closeAfter": 5, "duration": 3}}})",
         "services.json: mediation.interstitial.duration: must be at least closeAfter (5.0), found 3.0"},
        {R"({"mediation": {"countryCode": "usa"}})",
         "services.json: mediation.countryCode: must be 2 capital letters, found \"usa\""},
        {R"({"mediation": {"consentGeography": "europe"}})",
         "services.json: mediation.consentGeography: expected one of unknown, gdpr, other, found the text \"europe\""},
        {R"({"appOpen": {"currency": "dollars"}})", "services.json: appOpen.currency: must be 3 capital letters, found \"dollars\""},
        {R"({"analytics": {"dependencyStatus": "broken"}})",
         "services.json: analytics.dependencyStatus: expected one of available, unavailable-disabled, unavailable-invalid, "
         "unavailable-missing, unavailable-permission, unavailable-updating, unavailable-update-required, "
         "unavailable-other, found the text \"broken\""},
        {R"({"remoteConfig": {"values": {"list": [1, 2]}}})",
         "services.json: remoteConfig.values.list: expected a text, a number, true or false, found a list of 2"},
        {R"({"type": "LevelConfig"})", "services.json: type: is the text \"LevelConfig\", not \"ServiceSettings\""},
        {R"([1])", "services.json: expected an object with the fields of ServiceSettings, found a list of 1"},
    };
    // The whole list is compared with a list of one, so a case also fails when its mistake brings
    // a second problem along.
    for (const auto& c : cases) EXPECT_EQ(Problems(c.json), std::vector<std::string>{c.problem}) << c.json;
}

// A wrong value keeps its default; the file's other values still apply.
TEST(ServiceSettingsFile, AWrongValueLosesNothingElse) {
    engine::ReadContext ctx("services.json");
    auto s = es::ReadServiceSettingsJson(nlohmann::json::parse(R"({"mediation": {"interstitial": {
        "loadLatency": -3, "fill": ["no-fill", "ok"], "revenue": 0.5, "duration": 1, "closeAfter": 2}},
        "remoteConfig": {"values": {"a": 1, "b": true, "c": "text", "d": 2.5, "e": null}}})"),
                                         ctx);
    // The three are the negative loadLatency, the duration of 1 that is below closeAfter, and the
    // null under "e".
    EXPECT_EQ(ctx.Problems().size(), 3u);
    const es::ServiceSettings defaults;
    // Compared with a freshly built ServiceSettings, not a literal, so the test holds when the
    // default changes.
    EXPECT_EQ(s.mediation.interstitial.loadLatency, defaults.mediation.interstitial.loadLatency);
    EXPECT_EQ(s.mediation.interstitial.fill.sequence, (std::vector<es::Fill>{es::Fill::NoFill, es::Fill::Ok}));
    EXPECT_EQ(s.mediation.interstitial.revenue, 0.5);
    // The 2 is the closeAfter given beside it, the smallest duration that the rule between the two
    // fields allows.
    EXPECT_EQ(s.mediation.interstitial.duration, 2);
    // Numbers and booleans are held as text, so 1 becomes "1" and true becomes "true"; the null
    // entry is left out altogether, not kept as an empty text.
    EXPECT_EQ(s.remoteConfig.values,
              (es::RemoteValues{{"a", "1"}, {"b", "true"}, {"c", "text"}, {"d", "2.5"}}));
}

TEST(ServiceSettingsFile, FilesThatCannotBeReadGiveTheDefaults) {
    engine::testing::TempDir dir;
    // Two ways to fail: JSON that breaks off in the middle, and a path where no file was ever
    // written.
    for (auto [name, text] : {std::pair{"bad.json", "{\"mediation\": "}, std::pair{"missing.json", ""}}) {
        auto file = dir.Path() / name;
        if (std::string(name) != "missing.json") dir.Write(name, text);
        engine::ReadContext ctx(name);
        auto s = es::ReadServiceSettings(file, ctx);
        // Stops the test here if the count is wrong, since the next line indexes the first
        // problem.
        ASSERT_EQ(ctx.Problems().size(), 1u) << name;
        // rfind with position 0 can only match at the start, so this checks that the problem
        // begins with the file's name.
        EXPECT_EQ(ctx.Problems()[0].ToString().rfind(std::string(name) + ": ", 0), 0u) << ctx.Problems()[0].ToString();
        EXPECT_EQ(s.mediation.countryCode, "US");
    }
}

// The game's own file is sound, is what a run uses, and a --content folder's copy wins over it.
TEST(ServiceSettingsFile, TheContentFileIsFoundThroughTheContentFolders) {
    engine::ReadContext ctx("services.json");
    es::ReadServiceSettings(std::filesystem::path(TRINKIT_SOURCE_CONTENT) / "services.json", ctx);
    for (const auto& p : ctx.Problems()) ADD_FAILURE() << p.ToString();

    engine::testing::TempDir overlay;
    // The misspelled "fil" is deliberate: its error in the log shows that this copy was read,
    // while "FR" shows that the sound value beside it still took effect.
    overlay.Write("services.json", R"({"type": "ServiceSettings", "mediation": {"countryCode": "FR", "banner": {"fil": 1}}})");
    engine::testing::HarnessOptions o;
    // The order matters: both folders hold a services.json, and the earlier folder's copy is the
    // one used.
    o.contentDirs = {overlay.Path(), TRINKIT_SOURCE_CONTENT};
    engine::testing::Harness h(o);
    auto* services = es::ServicesSystem::Current();
    ASSERT_TRUE(services);
    EXPECT_EQ(services->Settings().mediation.countryCode, "FR");
    EXPECT_TRUE(h.Log().Contains(engine::LogLevel::Error, "services.json: mediation.banner: AdViewSettings has no field 'fil'"));

    engine::testing::HarnessOptions plain;
    plain.contentDirs = {TRINKIT_SOURCE_CONTENT};
    engine::testing::Harness game(plain);
    // Current() is asked again here because `services` was fetched for the first harness, whose
    // settings came from the overlay.
    EXPECT_EQ(es::ServicesSystem::Current()->Settings().remoteConfig.values,
              (es::RemoteValues{{"interstitial_capping", "15"}}));
    EXPECT_EQ(game.Log().Count(engine::LogLevel::Error), 0);
}

// --services FILE: a file by path, its problems reported under its path.
TEST(ServiceSettingsFile, SettingsLoadFromAFileByPath) {
    engine::testing::Harness h;
    engine::testing::TempDir dir;
    // One sound value and one wrong one. A plain number for fill lands in fill.chance, where a
    // list lands in fill.sequence.
    auto file = dir.Write("tester.json", R"({"mediation": {"interstitial": {"fill": 0}, "rewarded": {"seed": "x"}}})");
    auto* services = es::ServicesSystem::Current();
    // False means that a problem was found, not that nothing changed: the fill of 0 from the same
    // file is in force on the next line.
    EXPECT_FALSE(services->LoadSettings(file));
    EXPECT_EQ(services->Settings().mediation.interstitial.fill.chance, 0);
    EXPECT_TRUE(h.Log().ContainsSubstring(file.string() + ": mediation.rewarded.seed: expected"));
}

// The build settings are in their forms, and each form check refuses its near misses.
TEST(BuildSettings, TheValuesAreInTheirForms) {
    const auto& b = es::BuildSettings::Get();
    EXPECT_TRUE(b.Problems().empty());
    EXPECT_FALSE(es::IsMediationSdkKey(b.mediationSdkKey.substr(1)));
    // Dropping one character and adding another restores the length, so this refusal cannot come
    // from the length, as the one before it can.
    EXPECT_FALSE(es::IsMediationSdkKey(b.mediationSdkKey.substr(1) + "+"));
    // Differs from the accepted id below only in its capital F: letter case counts.
    EXPECT_FALSE(es::IsAdUnitId("0123456789abcdeF"));
    EXPECT_TRUE(es::IsAdUnitId("0123456789abcdef"));
    EXPECT_TRUE(es::IsAppOpenAdUnitId("pub-0000000000000000/0000000000"));
    EXPECT_FALSE(es::IsAppOpenAdUnitId("pub-0000000000000000/000000000x"));
    // One digit has moved across the slash, leaving the total length as it was, so each side must
    // be measured by itself.
    EXPECT_FALSE(es::IsAppOpenAdUnitId("pub-000000000000000/00000000000"));
    EXPECT_FALSE(es::IsAttributionDevKey("short"));
    for (const char* ok : {"com.example.game", "a.b", "org.trinkit.puzzle_2"}) EXPECT_TRUE(es::IsAttributionAppId(ok)) << ok;
    // Each breaks one rule: a single part with no dot, an empty part in the middle, at the start
    // or at the end, a part that begins with a digit, a hyphen, and no text at all. A digit later
    // in a part is fine, as in puzzle_2 above.
    for (const char* bad : {"game", "com..game", ".com.game", "com.2game", "com.game.", "com.ga-me", ""})
        EXPECT_FALSE(es::IsAttributionAppId(bad)) << bad;
    // A copy, because `b` refers to the shared build settings, which must stay as they are.
    es::BuildSettings wrong = b;
    wrong.bannerAdUnitId = "nope";
    wrong.attributionDevKey = b.attributionDevKey + "x";
    auto problems = wrong.Problems();
    ASSERT_EQ(problems.size(), 2u);
    // A problem must not quote the value it refuses. The wrong key is the real one with an "x"
    // added, so a message that quoted it would contain the real key and be caught by the second
    // search.
    for (const auto& p : problems) {
        EXPECT_EQ(p.find("nope"), std::string::npos);
        EXPECT_EQ(p.find(b.attributionDevKey), std::string::npos);
    }
}

}  // namespace
}  // namespace services_test
