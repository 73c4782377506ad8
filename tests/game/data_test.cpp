// The saved record: loading, the exact stored form, the save points, and damaged texts.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/kv_store.h"
#include "engine/testing.h"
#include "engine/world.h"
#include "game/core/config_manager.h"
#include "game/core/data/data_manager.h"
#include "game/core/data/game_data.h"

using namespace engine;
using game::DataManager;
using game::GameData;
namespace et = engine::testing;

namespace {

constexpr const char* kDefaults =
    R"({"IsDoneChapter2":false,"CurrentChapterIndex":0,"CurrentLevelIndex":0,"SelectedChapterIndex":0,)"
    R"("SelectedLevelIndex":0,"CurrentChapter1LevelIndex":0,"FailCount":0,"IsAudioEnabled":true,)"
    R"("IsVibrationEnabled":true,"HintAmount":1})";

class DataTest : public ::testing::Test {
  protected:
    DataTest() { GameData::SetInstance(nullptr); }
    ~DataTest() override { GameData::SetInstance(nullptr); }
    DataManager& Manager() {
        SceneObject* o = SceneObject::Create("core");
        return o->AddComponent<DataManager>();
    }
    KeyValueStore& Store() { return h.GetEngine().Prefs(); }
    // What is on the device, read through a second handle on the file.
    std::optional<std::string> OnDisk(const std::string& key) {
        std::string error;
        auto s = KeyValueStore::Open(h.DataDir() / "prefs.db", &error);
        return s ? s->Get(key) : std::nullopt;
    }
    et::Harness h;
};

TEST_F(DataTest, FirstRunGivesDefaultsAndWritesNothingUntilASavePoint) {
    EXPECT_EQ(GameData::Instance(), nullptr);
    EXPECT_TRUE(h.Log().Contains(LogLevel::Error, "Instance is null"));
    DataManager& m = Manager();
    m.LoadData();
    ASSERT_TRUE(m.IsLoaded());
    EXPECT_EQ(*GameData::Instance(), GameData{});
    EXPECT_EQ(GameData::Instance()->HintAmount, 1);
    EXPECT_FALSE(OnDisk("GameData"));
    m.SaveData();
    EXPECT_EQ(OnDisk("GameData"), std::string(kDefaults));
}

TEST_F(DataTest, SavedTextHasTheTableOrderAndReadsBackEqual) {
    DataManager& m = Manager();
    m.LoadData();
    GameData& d = *GameData::Instance();
    d = {true, 1, 4, 0, 10, 10, 3, false, true, 0};
    m.SaveData();
    EXPECT_EQ(
        OnDisk("GameData"),
        std::string(R"({"IsDoneChapter2":true,"CurrentChapterIndex":1,"CurrentLevelIndex":4,)"
                    R"("SelectedChapterIndex":0,"SelectedLevelIndex":10,"CurrentChapter1LevelIndex":10,)"
                    R"("FailCount":3,"IsAudioEnabled":false,"IsVibrationEnabled":true,"HintAmount":0})"));
    GameData saved = d;
    h.Restart();
    GameData::SetInstance(nullptr);
    DataManager& again = Manager();
    again.LoadData();
    EXPECT_EQ(*GameData::Instance(), saved);
}

TEST_F(DataTest, ReadsAnyOrderWithMissingAndExtraMembers) {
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
    first->HintAmount = 7;
    Store().Set("GameData", R"({"HintAmount":3})");
    m.LoadData();
    EXPECT_EQ(GameData::Instance(), first);
    EXPECT_EQ(first->HintAmount, 7);
}

TEST_F(DataTest, PauseSavesOnlyWhenLoadedAndResumeNeverSaves) {
    DataManager& m = Manager();
    h.GetEngine().SendAppPause(true);
    EXPECT_FALSE(OnDisk("GameData"));  // before the record was loaded
    m.LoadData();
    GameData::Instance()->FailCount = 4;
    h.GetEngine().SendAppPause(false);
    EXPECT_FALSE(OnDisk("GameData"));
    h.GetEngine().SendAppPause(true);
    ASSERT_TRUE(OnDisk("GameData"));
    EXPECT_NE(OnDisk("GameData")->find("\"FailCount\":4"), std::string::npos);
    GameData::Instance()->FailCount = 5;
    h.GetEngine().Quit();
    EXPECT_NE(OnDisk("GameData")->find("\"FailCount\":5"), std::string::npos);
}

TEST_F(DataTest, ADamagedTextIsKeptAsideAndANewRecordStarts) {
    const std::string damaged = R"({"CurrentLevelIndex":4,"HintAm)";
    Store().Set("GameData", damaged);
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

TEST_F(DataTest, AMemberOfTheWrongTypeKeepsItsDefaultWithAWarning) {
    Store().Set("GameData", R"({"CurrentLevelIndex":"four","HintAmount":3,"IsAudioEnabled":0})");
    Manager().LoadData();
    GameData& d = *GameData::Instance();
    EXPECT_EQ(d.CurrentLevelIndex, 0);
    EXPECT_TRUE(d.IsAudioEnabled);
    EXPECT_EQ(d.HintAmount, 3);
    EXPECT_EQ(h.Log().Count(LogLevel::Warning), 2);
    EXPECT_TRUE(h.Log().ContainsSubstring("CurrentLevelIndex: expected an integer, found the text \"four\""));
    EXPECT_FALSE(Store().HasKey("GameData.damaged"));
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
    a[0] = 10;
    EXPECT_EQ(b, (std::vector<int32_t>{20, 15}));
    EXPECT_EQ(c.LevelAmount, (std::vector<int32_t>{20, 15}));
}

}  // namespace
