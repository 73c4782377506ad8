// The saved record: loading, the exact stored form, the save points, and damaged texts.
#include <gtest/gtest.h>

#include "engine/content/record_json.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "engine/store/kv_store.h"
#include "engine/testing/testing.h"
#include "game/core/config_manager.h"
#include "game/core/data/data_manager.h"
#include "game/core/data/game_data.h"

using namespace engine;
using game::DataManager;
using game::GameData;
namespace et = engine::testing;

namespace {

// Drives the data manager against the harness's key-value store and compares the record in memory
// with the text on the device. A test puts a text into the store, loads it through a manager on a
// scene object, changes or checks the record, then saves and reads the file back. The record is
// one shared instance that outlives a manager, so the fixture clears it around each test and at
// each simulated restart. Loading only changes memory and the store's pending entries; the file
// changes at a save point.
constexpr const char* kDefaults =
    R"({"IsDoneChapter2":false,"CurrentChapterIndex":0,"CurrentLevelIndex":0,"SelectedChapterIndex":0,)"
    R"("SelectedLevelIndex":0,"CurrentChapter1LevelIndex":0,"FailCount":0,"IsAudioEnabled":true,)"
    R"("IsVibrationEnabled":true,"HintAmount":1})";

class DataTest : public ::testing::Test {
  protected:
    // The instance is global, so a record left by an earlier test would be seen here. The harness
    // member is already built when this body runs.
    DataTest() { GameData::SetInstance(nullptr); }
    ~DataTest() override { GameData::SetInstance(nullptr); }
    // Each call creates another core object with another manager. A test that needs the same
    // manager twice keeps the reference.
    DataManager& Manager() {
        SceneObject* o = SceneObject::Create("core");
        return o->AddComponent<DataManager>();
    }
    // Asked from the engine on each call instead of being kept, because a restart begins a new
    // run.
    KeyValueStore& Store() { return h.GetEngine().Prefs(); }
    // Saves `text` as the record, starts a second run on the same store and loads the record there;
    // with `levelAmount`, the core object also carries a ConfigManager declaring those levels.
    DataManager& LoadSaved(const std::string& text, std::vector<int32_t> levelAmount = {}) {
        // The order matters: the text must be saved to the file before the restart, since the
        // second run has only the file to start from.
        Store().Set("GameData", text);
        EXPECT_TRUE(Store().Save());
        h.Restart();
        // Without this the record of the former run would still be the instance when the new
        // manager loads.
        GameData::SetInstance(nullptr);
        SceneObject* core = SceneObject::Create("core");
        // Added and filled before LoadData, which needs the level counts to bring positions back
        // into range. An empty list leaves the ConfigManager out altogether.
        if (!levelAmount.empty()) core->AddComponent<game::ConfigManager>().LevelAmount = std::move(levelAmount);
        DataManager& m = core->AddComponent<DataManager>();
        m.LoadData();
        return m;
    }
    // What is on the device, read through a second handle on the file.
    std::optional<std::string> OnDisk(const std::string& key) {
        // Shows only what was really saved, unlike Store().Get, which also sees entries not yet
        // written. A file that does not open and a key that is not there both give nullopt.
        std::string error;
        auto s = KeyValueStore::Open(h.DataDir() / "prefs.db", &error);
        return s ? s->Get(key) : std::nullopt;
    }
    et::Harness h;
};

TEST_F(DataTest, FirstRunGivesDefaultsAndWritesNothingUntilASavePoint) {
    // Asking for the instance while there is none returns null and logs the error that the next
    // line looks for.
    EXPECT_EQ(GameData::Instance(), nullptr);
    EXPECT_TRUE(h.Log().Contains(LogLevel::Error, "Instance is null"));
    DataManager& m = Manager();
    m.LoadData();
    ASSERT_TRUE(m.IsLoaded());
    EXPECT_EQ(*GameData::Instance(), GameData{});
    // Checked on its own, because the comparison with GameData{} would hold for whatever default
    // the type declares.
    EXPECT_EQ(GameData::Instance()->HintAmount, 1);
    EXPECT_FALSE(OnDisk("GameData"));
    m.SaveData();
    // Compares the exact text, so a renamed, added or reordered member fails here even if it still
    // reads back.
    EXPECT_EQ(OnDisk("GameData"), std::string(kDefaults));
}

TEST_F(DataTest, SavedTextHasTheTableOrderAndReadsBackEqual) {
    DataManager& m = Manager();
    m.LoadData();
    GameData& d = *GameData::Instance();
    // The values go by the order of the fields, the same order as in the text below: the 4 is
    // CurrentLevelIndex, the 3 FailCount and the last 0 HintAmount. A field put in between shifts
    // all that follow.
    d = {true, 1, 4, 0, 10, 10, 3, false, true, 0};
    m.SaveData();
    EXPECT_EQ(
        OnDisk("GameData"),
        std::string(R"({"IsDoneChapter2":true,"CurrentChapterIndex":1,"CurrentLevelIndex":4,)"
                    R"("SelectedChapterIndex":0,"SelectedLevelIndex":10,"CurrentChapter1LevelIndex":10,)"
                    R"("FailCount":3,"IsAudioEnabled":false,"IsVibrationEnabled":true,"HintAmount":0})"));
    // A copy, because d refers to the instance that is dropped two lines further on.
    GameData saved = d;
    h.Restart();
    GameData::SetInstance(nullptr);
    DataManager& again = Manager();
    again.LoadData();
    EXPECT_EQ(*GameData::Instance(), saved);
}

TEST_F(DataTest, ReadsAnyOrderWithMissingAndExtraMembers) {
    // Set without Save is enough here: the manager reads from the store, not from the file.
    Store().Set("GameData", R"({"FailCount":2,"Unknown":[1],"CurrentLevelIndex":5})");
    Manager().LoadData();
    GameData expected;
    expected.FailCount = 2;
    expected.CurrentLevelIndex = 5;
    EXPECT_EQ(*GameData::Instance(), expected);  // HintAmount missing: 1
}

TEST_F(DataTest, ASecondLoadNeitherReadsNorReplaces) {
    DataManager& m = Manager();
    m.LoadData();
    GameData* first = GameData::Instance();
    // Three values tell the outcomes apart: 7 means the record was left alone, 3 that the store
    // was read again, and 1 that a fresh record took its place.
    first->HintAmount = 7;
    Store().Set("GameData", R"({"HintAmount":3})");
    m.LoadData();
    EXPECT_EQ(GameData::Instance(), first);
    EXPECT_EQ(first->HintAmount, 7);
}

TEST_F(DataTest, PauseSavesOnlyWhenLoadedAndResumeNeverSaves) {
    DataManager& m = Manager();
    // There is no record yet, so a save at this point could only put something wrong over the
    // player's stored text.
    h.GetEngine().SendAppPause(true);
    EXPECT_FALSE(OnDisk("GameData"));  // before the record was loaded
    m.LoadData();
    GameData::Instance()->FailCount = 4;
    h.GetEngine().SendAppPause(false);
    EXPECT_FALSE(OnDisk("GameData"));
    h.GetEngine().SendAppPause(true);
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(OnDisk("GameData"));
    EXPECT_NE(OnDisk("GameData")->find("\"FailCount\":4"), std::string::npos);
    GameData::Instance()->FailCount = 5;
    // Quitting is a save point of its own: FailCount goes from 4 to 5 with no pause in between.
    h.GetEngine().Quit();
    EXPECT_NE(OnDisk("GameData")->find("\"FailCount\":5"), std::string::npos);
}

TEST_F(DataTest, ADamagedTextIsKeptAsideAndANewRecordStarts) {
    // Cut off inside a member name. The complete CurrentLevelIndex before the cut is not rescued:
    // the record starts from the defaults, with level 0 and not 4.
    const std::string damaged = R"({"CurrentLevelIndex":4,"HintAm)";
    Store().Set("GameData", damaged);
    // Puts the damaged text on the device, so that the check after loading can show it is still
    // there.
    Store().Save();
    DataManager& m = Manager();
    m.LoadData();
    EXPECT_EQ(*GameData::Instance(), GameData{});
    EXPECT_TRUE(h.Log().ContainsSubstring("The saved game record is damaged"));
    EXPECT_EQ(OnDisk("GameData"), damaged);  // nothing is overwritten before the next save
    m.SaveData();
    EXPECT_EQ(OnDisk("GameData.damaged"), damaged);
    EXPECT_EQ(OnDisk("GameData"), std::string(kDefaults));
}

TEST_F(DataTest, AMemberOfTheWrongTypeKeepsItsDefaultAndTheWholeTextIsKept) {
    // Two members have the wrong type: a text for an integer and a number for a boolean.
    // HintAmount between them is still read, so one bad member does not cost the others.
    const std::string text = R"({"CurrentLevelIndex":"four","HintAmount":3,"IsAudioEnabled":0})";
    Store().Set("GameData", text);
    Manager().LoadData();
    GameData& d = *GameData::Instance();
    EXPECT_EQ(d.CurrentLevelIndex, 0);
    EXPECT_TRUE(d.IsAudioEnabled);
    EXPECT_EQ(d.HintAmount, 3);
    EXPECT_EQ(h.Log().Count(LogLevel::Warning, "The saved game record has a wrong value, the field keeps its default: "
                                               "CurrentLevelIndex: expected an integer, found the text \"four\""),
              1);
    EXPECT_TRUE(h.Log().ContainsSubstring("IsAudioEnabled: expected"));
    EXPECT_TRUE(h.Log().Contains(LogLevel::Warning, "The saved game record was read with changes; its original text "
                                                    "was kept as \"GameData.damaged\""));
    // Read from the store and not from the device, since this test never saves; the copy is set
    // aside during loading.
    EXPECT_EQ(Store().Get("GameData.damaged"), text);
}

// Whatever reading drops or resets, the original text survives the next save; a record that
// reads cleanly keeps nothing aside.
TEST_F(DataTest, TheOriginalTextOutlivesTheSaveWhenReadingChangedAnything) {
    // The number 5.0 is not taken as an integer, and 4294967296 is 2^32, too large for a 32-bit
    // field. In the last case an unknown member is dropped, which alone does not count as a change
    // worth keeping the text for.
    struct Case {
        const char* text;
        bool kept;
    } cases[] = {
        {R"({"CurrentLevelIndex":"4","HintAmount":2})", true},
        {R"({"CurrentLevelIndex":5.0,"HintAmount":2})", true},
        {R"({"CurrentLevelIndex":4294967296})", true},
        {R"({"IsDoneChapter2":"true"})", true},
        {R"([4])", true},
        {R"({"CurrentLevelIndex":4,"HintAmount":2})", false},
        {R"({"HintAmount":2,"SomethingNew":"x"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Removes the copy kept by the previous case, which would otherwise show up in the cases
        // that expect none.
        Store().DeleteAll();
        LoadSaved(c.text).SaveData();
        EXPECT_EQ(OnDisk("GameData.damaged"), c.kept ? std::optional<std::string>(c.text) : std::nullopt);
        // The expected text comes from the record in memory, so this shows that the save wrote
        // that record, not that its values are right.
        EXPECT_EQ(OnDisk("GameData"), RecordToJson(*GameData::Instance()));
    }
}

// Each new damaged record pushes the older ones down; only the oldest beyond three is let go.
TEST_F(DataTest, SuccessiveDamagedRecordsAreKeptNewestFirst) {
    // After the fourth run the copies are 4, 3, 2, 1. The fifth moves each one down a place and
    // "damaged 1" falls off the end, so no ".4" key appears.
    for (int run = 1; run <= 5; ++run) LoadSaved("damaged " + std::to_string(run)).SaveData();
    EXPECT_EQ(OnDisk("GameData.damaged"), std::string("damaged 5"));
    EXPECT_EQ(OnDisk("GameData.damaged.1"), std::string("damaged 4"));
    EXPECT_EQ(OnDisk("GameData.damaged.2"), std::string("damaged 3"));
    EXPECT_EQ(OnDisk("GameData.damaged.3"), std::string("damaged 2"));
    EXPECT_FALSE(OnDisk("GameData.damaged.4"));
    EXPECT_EQ(OnDisk("GameData"), std::string(kDefaults));
}

// Positions that name no configured level are brought back among them, so the game scene always
// has a level to load; LevelAmount {20, 15}, and the first chapter counts 10 until it is done. A
// negative hint stock becomes empty.
TEST_F(DataTest, LevelPositionsOutsideTheConfiguredLevelsAreBroughtBack) {
    struct Case {
        std::string name;
        const char* text;
        GameData expected;  // IsDoneChapter2, current, selected, CurrentChapter1LevelIndex
        // One line per position, not per member: the negative case has four bad members but three
        // lines, as the current chapter and level count as one position. Of the selected position,
        // a chapter out of range takes over the whole current position, so (5, 0) with current (0,
        // 4) becomes (0, 4).
        unsigned warnings;  // lines naming a position, besides the line about the kept text
    } cases[] = {
        {"in range: nothing changes",
         R"({"CurrentChapterIndex":1,"CurrentLevelIndex":14,"SelectedChapterIndex":0,"SelectedLevelIndex":9})",
         {false, 1, 14, 0, 9, 0},
         0},
        {"the first chapter's later levels once it is done",
         R"({"IsDoneChapter2":true,"CurrentChapterIndex":1,"CurrentLevelIndex":14,"SelectedChapterIndex":0,)"
         R"("SelectedLevelIndex":19,"CurrentChapter1LevelIndex":19})",
         {true, 1, 14, 0, 19, 19},
         0},
        {"negative indices",
         R"({"CurrentChapterIndex":-1,"CurrentLevelIndex":-5,"SelectedChapterIndex":-2147483648,)"
         R"("SelectedLevelIndex":0,"CurrentChapter1LevelIndex":-3})",
         {false, 0, 0, 0, 0, 0},
         3},
        {"past the last chapter",
         R"({"CurrentChapterIndex":2,"CurrentLevelIndex":3,"SelectedChapterIndex":2147483647,)"
         R"("SelectedLevelIndex":2147483647})",
         {false, 1, 3, 1, 3, 0},
         2},
        {"past the last level of a chapter",
         R"({"CurrentChapterIndex":1,"CurrentLevelIndex":15,"SelectedChapterIndex":1,"SelectedLevelIndex":4})",
         {false, 1, 14, 1, 4, 0},
         1},
        {"the first chapter's 11th level before it is done",
         R"({"CurrentChapterIndex":0,"CurrentLevelIndex":12,"SelectedChapterIndex":0,"SelectedLevelIndex":10,)"
         R"("CurrentChapter1LevelIndex":12})",
         {false, 0, 9, 0, 9, 9},
         3},
        // Once done, the first chapter's progress may stand one past its last level: all passed.
        {"the first chapter's progress past its levels once done",
         R"({"IsDoneChapter2":true,"CurrentChapterIndex":1,"CurrentLevelIndex":14,"SelectedChapterIndex":1,)"
         R"("SelectedLevelIndex":14,"CurrentChapter1LevelIndex":21})",
         {true, 1, 14, 1, 14, 20},
         1},
        {"the first chapter's progress once all of it is passed",
         R"({"IsDoneChapter2":true,"CurrentChapterIndex":1,"CurrentLevelIndex":14,"SelectedChapterIndex":1,)"
         R"("SelectedLevelIndex":14,"CurrentChapter1LevelIndex":20})",
         {true, 1, 14, 1, 14, 20},
         0},
        {"a negative hint stock becomes empty",
         R"({"CurrentChapterIndex":0,"CurrentLevelIndex":4,"SelectedLevelIndex":4,"HintAmount":-3})",
         {false, 0, 4, 0, 4, 0, 0, true, true, 0},
         1},
        {"a selected level beyond the chapters selects the current level",
         R"({"CurrentChapterIndex":0,"CurrentLevelIndex":4,"SelectedChapterIndex":5,"SelectedLevelIndex":0})",
         {false, 0, 4, 0, 4, 0},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store().DeleteAll();
        // With these counts the last index is 14 in the second chapter, so 15 becomes 14. In the
        // first it is 9 until the chapter is done, so 12 becomes 9, and 19 afterwards; its
        // progress may then reach 20, so 21 becomes 20.
        DataManager& m = LoadSaved(c.text, {20, 15});
        EXPECT_EQ(*GameData::Instance(), c.expected);
        std::vector<std::string> warnings = h.Log().Lines(LogLevel::Warning);
        // A changed record logs one line more, about the kept text; an unchanged one must log no
        // warning at all, so 3 becomes 4 but 0 stays 0.
        EXPECT_EQ(warnings.size(), c.warnings == 0 ? 0u : c.warnings + 1u) << ::testing::PrintToString(warnings);
        m.SaveData();
        EXPECT_EQ(OnDisk("GameData"), RecordToJson(c.expected));
        EXPECT_EQ(OnDisk("GameData.damaged"), c.warnings == 0 ? std::nullopt : std::optional<std::string>(c.text));
        // The next case counts its warnings, so those of this one must not remain.
        h.Log().Clear();
    }
}

TEST(ConfigManager, LevelAmountCloneIsAFreshCopy) {
    et::Harness h;
    auto& c = SceneObject::Create("core")->AddComponent<game::ConfigManager>();
    EXPECT_TRUE(c.IsAOAOnSwitch);
    EXPECT_EQ(c.IsAOAOnOpen, 2);
    EXPECT_FLOAT_EQ(c.InterstitialCapping, 15);
    c.LevelAmount = {20, 15};
    auto a = c.LevelAmountClone();
    auto b = c.LevelAmountClone();
    // Written after both copies were taken, so shared storage would show in b or in the manager's
    // own list.
    a[0] = 10;
    EXPECT_EQ(b, (std::vector<int32_t>{20, 15}));
    EXPECT_EQ(c.LevelAmount, (std::vector<int32_t>{20, 15}));
}

}  // namespace
