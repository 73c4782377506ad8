// The game's own levels: the core declares as many as the content holds, every configuration
// loads cleanly, an item drawn over another takes the pointer first, a part is taken wherever it
// visibly belongs, and only the levels whose items go into the tray draw it. Each level is won,
// and lost where it can be, end to end in tests/e2e/chapter1_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/sprite.h"
#include "engine/render/world_text.h"
#include "engine/runtime/engine.h"
#include "engine/testing/testing_input.h"
#include "game/core/config_manager.h"
#include "game/gameplay/interactable/multiple_win_condition.h"
#include "game/gameplay/item_tray/sprite_horizontal_element.h"
#include "game/gameplay/level_config.h"
#include "gameplay_fixture.h"

using namespace engine;
namespace et = engine::testing;

namespace {

class ChapterContentTest : public gameplay_test::GameplayTest {
  protected:
    ChapterContentTest() : GameplayTest(gameplay_test::Options(false)) {}
};

// The first chapter's levels: ten open from the start, the last two once the second chapter is
// done. Until the core declares the second chapter it counts the first ten only.
constexpr int32_t kChapterOneLevels = 12;

TEST_F(ChapterContentTest, TheCoreDeclaresTheLevelsTheContentHoldsAndEachLoadsCleanly) {
    Resources& r = h.GetEngine().GetResources();
    auto core = r.Load<Template>("templates/Core.json");
    ASSERT_TRUE(core);
    const auto* config = core->Root().GetComponent<game::ConfigManager>();
    ASSERT_TRUE(config);
    std::vector<int32_t> levelAmount = config->LevelAmount;
    ASSERT_FALSE(levelAmount.empty());
    if (levelAmount.size() == 1) {
        EXPECT_EQ(levelAmount[0], 10);
        levelAmount[0] = kChapterOneLevels;
    }
    EXPECT_EQ(levelAmount[0], kChapterOneLevels);
    for (int32_t chapter = 0; chapter < static_cast<int32_t>(levelAmount.size()); ++chapter) {
        for (int32_t level = 0; level < levelAmount[static_cast<size_t>(chapter)]; ++level) {
            std::string path = game::LevelConfig::ResourcePath(chapter, level);
            auto levelConfig = r.LoadResource<game::LevelConfig>(path);
            ASSERT_TRUE(levelConfig) << path;
            EXPECT_TRUE(levelConfig->levelTemplate) << path;
            EXPECT_FALSE(levelConfig->hint.empty()) << path;
        }
        // And no more than those.
        std::filesystem::path folder = std::filesystem::path(TRINKIT_SOURCE_CONTENT) / "resources" /
                                       ("Chapter " + std::to_string(chapter + 1));
        auto files =
            std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
        EXPECT_EQ(files, levelAmount[static_cast<size_t>(chapter)]) << folder;
    }
    EXPECT_TRUE(r.Problems().empty()) << r.Problems().front().ToString();
}

// The tray's picture is drawn only where items go into it: an empty white bar over the others
// hid what lay at the bottom of the room (and shone in level 1's dark).
TEST_F(ChapterContentTest, OnlyTheLevelsWhoseItemsGoIntoTheTrayDrawIt) {
    Resources& r = h.GetEngine().GetResources();
    for (int32_t level = 0; level < kChapterOneLevels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        auto config = r.LoadResource<game::LevelConfig>(game::LevelConfig::ResourcePath(0, level));
        ASSERT_TRUE(config && config->levelTemplate);
        Transform* tray = config->levelTemplate->Root().GetTransform().Find("item");
        ASSERT_TRUE(tray);
        bool draws = false, holds = false;
        for (size_t i = 0; i < tray->ChildCount(); ++i) {
            SceneObject& part = tray->GetChild(i)->Owner();
            draws = draws || part.GetComponent<SpriteRenderer>() != nullptr;
            const Transform& t = part.GetTransform();
            for (size_t j = 0; j < t.ChildCount(); ++j)
                holds = holds || t.GetChild(j)->Owner().GetComponent<game::SpriteHorizontalElement>() != nullptr;
        }
        EXPECT_EQ(draws, holds);
    }
}

// What covers an item in the first chapter takes the pointer first, so that the levels are played
// in their order: the drawer before the key, the fridge door before the milk, the cat before the
// suitcase.
TEST_F(ChapterContentTest, AnItemUnderAnotherWaitsUntilTheOneOnTopIsDealtWith) {
    PlayLevel(5);
    SceneObject* key = h.Find("Level_6/key");
    ASSERT_TRUE(key);
    Vec3 start = key->GetTransform().Position();
    ASSERT_TRUE(et::DragObject(h, "Level_6/key", "Level_6/chest", 0.3));
    h.StepSeconds(1.0);
    EXPECT_TRUE(NearlyEqual(key->GetTransform().Position(), start));  // the drawer opened instead
    EXPECT_TRUE(key->ActiveSelf());
    ASSERT_TRUE(et::DragObject(h, "Level_6/key", "Level_6/chest", 0.3));
    EXPECT_FALSE(key->ActiveSelf());

    PlayLevel(6);
    ASSERT_TRUE(et::TapObject(h, "Level_7/right"));
    h.StepSeconds(1.0);
    ASSERT_TRUE(et::TapObject(h, "Level_7/rooms/milk"));
    EXPECT_TRUE(h.Find("Level_7/rooms/milk")->ActiveSelf());  // the fridge opened
    EXPECT_FALSE(h.Find("Level_7/item/row/milk")->ActiveSelf());
    ASSERT_TRUE(et::TapObject(h, "Level_7/rooms/milk"));
    EXPECT_TRUE(h.Find("Level_7/item/row/milk")->ActiveSelf());

    PlayLevel(7);
    SceneObject* glasses = h.Find("Level_8/glasses");
    ASSERT_TRUE(glasses);
    start = glasses->GetTransform().Position();
    ASSERT_TRUE(et::DragObject(h, "Level_8/glasses", "Level_8/case", 0.3));
    EXPECT_TRUE(NearlyEqual(glasses->GetTransform().Position(), start));  // sent back: the cat sleeps there
    EXPECT_EQ(Get<game::MultipleWinCondition>(*h.Find("Level_8"), "case").amount, 3);
    ASSERT_TRUE(et::TapObject(h, "Level_8/cat"));
    h.StepSeconds(1.0);
    ASSERT_TRUE(et::DragObject(h, "Level_8/glasses", "Level_8/case", 0.3));
    EXPECT_EQ(Get<game::MultipleWinCondition>(*h.Find("Level_8"), "case").amount, 2);
    EXPECT_FALSE(LevelEnded());
    EXPECT_EQ(h.Log().Count(LogLevel::Error), 0) << h.Log().Lines(LogLevel::Error).front();
}

// A part dropped where it visibly belongs is taken there, not only on the object that receives
// it: on a flower as on its pot, on the spot drawn for a head or a hat, on the placed head, above
// the rocket where its cone goes, out at its fins.
struct Drop {
    const char* name;
    int level;                       // from 0
    std::vector<std::string> first;  // "tap PATH" or "drag PATH TO-PATH", below the level's root
    std::string item;                // dragged...
    std::string onto;                // ...onto this object's position...
    Vec3 by;                         // ...moved by this much, in world units
    std::string shows;               // what the level then shows; empty: the level ends
    bool wins = true;                // where it ends
    int chapter = 0;                 // from 0
};

void PrintTo(const Drop& d, std::ostream* os) {
    *os << d.name;
}

class PartsGoWhereTheyBelong : public ChapterContentTest, public ::testing::WithParamInterface<Drop> {
  protected:
    std::string Root() const { return "Level_" + std::to_string(GetParam().level + 1) + "/"; }
    void Do(const std::string& step) {
        std::istringstream words(step);
        std::string verb, path, to;
        words >> verb >> path >> to;
        if (verb == "tap")
            ASSERT_TRUE(et::TapObject(h, Root() + path)) << step;
        else
            ASSERT_TRUE(et::DragObject(h, Root() + path, Root() + to, 0.3)) << step;
        h.StepSeconds(1.0);
    }
};

TEST_P(PartsGoWhereTheyBelong, TheLevelTakesIt) {
    const Drop& d = GetParam();
    Record().CurrentChapterIndex = Record().SelectedChapterIndex = d.chapter;
    PlayLevel(d.level);
    for (const std::string& step : d.first) Do(step);
    SceneObject* item = h.Find(Root() + d.item);
    SceneObject* onto = h.Find(Root() + d.onto);
    ASSERT_TRUE(item && onto);
    Vec3 to = onto->GetTransform().Position() + d.by;
    et::Drag(h, et::ScreenPointOf(item->GetTransform().Position()), et::ScreenPointOf(to), 0.3);
    h.StepSeconds(4.0);
    if (d.shows.empty()) {
        EXPECT_TRUE(LevelEnded());
        EXPECT_EQ(Record().FailCount, d.wins ? 0 : 1);
    } else {
        SceneObject* shown = h.Find(Root() + d.shows);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->ActiveInHierarchy());
    }
    EXPECT_EQ(h.Log().Count(LogLevel::Error), 0) << h.Log().Lines(LogLevel::Error).front();
}

INSTANTIATE_TEST_SUITE_P(
    ChapterOne, PartsGoWhereTheyBelong,
    ::testing::Values(
        Drop{"WaterOnTheFlower", 2, {}, "can", "thirsty", {0.15f, 1.3f, 0}, ""},
        Drop{"WeedKillerOnTheFlower", 2, {}, "poison", "thirsty", {0.15f, 1.3f, 0}, "", false},
        Drop{"CandleWhereItsOutlineIs", 3, {"tap candle_1"}, "item/row/candle_1", "cake/spot_1", {0, 0.3f, 0},
             "cake/candle_1"},
        Drop{"HeadWhereItsOutlineIs", 4, {}, "head", "body/head_spot", {}, "body/head_on"},
        Drop{"HatWhereItsOutlineIs", 4, {}, "hat", "body/hat_spot", {}, "body/hat_on"},
        Drop{"HatOnThePlacedHead", 4, {"drag head body"}, "hat", "body/head_on", {}, "body/hat_on"},
        Drop{"CarrotOnThePlacedHead", 4, {"drag head body"}, "nose", "body/head_on", {}, "body/nose_on"},
        Drop{"DryerOnThePlacedHead", 4, {"drag head body"}, "dryer", "body/head_on", {}, "", false},
        Drop{"ConeAboveTheRocket", 9, {"tap cone"}, "item/row/cone", "rocket/cone_spot", {}, "rocket/cone_on"},
        Drop{"FinsOutAtTheirTips", 9, {"tap fin"}, "item/row/fin", "rocket/fin_spot", {1.0f, -0.5f, 0},
             "rocket/fin_on"}),
    [](const ::testing::TestParamInfo<Drop>& param) { return std::string(param.param.name); });

INSTANTIATE_TEST_SUITE_P(
    ChapterTwo, PartsGoWhereTheyBelong,
    ::testing::Values(Drop{"FlagAtTheMastTop",
                           6,
                           {"tap driftwood", "tap cloth", "tap gull", "tap flag", "drag item/row/mast boat"},
                           "item/row/flag",
                           "boat/flag",
                           {},
                           "boat/flag",
                           true,
                           1}),
    [](const ::testing::TestParamInfo<Drop>& param) { return std::string(param.param.name); });

// 2-10: a lantern hangs on the hook it is dropped on, whichever lantern and hook, and the third
// lights them all; each went to a hook of its own, wherever on the string it was dropped.
TEST_F(ChapterContentTest, ALanternHangsOnTheHookItIsDroppedOn) {
    Record().CurrentChapterIndex = Record().SelectedChapterIndex = 1;
    PlayLevel(9);
    for (const char* step : {"lantern_1", "rock", "lantern_2", "clam", "lantern_3"}) {
        ASSERT_TRUE(et::TapObject(h, std::string("Level_10/") + step)) << step;
        h.StepSeconds(1.0);
    }
    // The hooks, as the string's outlines show them, from the left; each lantern to another one.
    const Vec3 hooks[] = {{-1.9f, 2.8f, 0}, {0, 3.05f, 0}, {1.9f, 2.8f, 0}};
    const int hookOf[] = {2, 0, 1};  // of lanterns 1, 2, 3
    for (int lantern = 1; lantern <= 3; ++lantern) {
        SceneObject* item = h.Find("Level_10/item/row/lantern_" + std::to_string(lantern));
        ASSERT_TRUE(item);
        const Vec3 hook = hooks[hookOf[lantern - 1]];
        et::Drag(h, et::ScreenPointOf(item->GetTransform().Position()), et::ScreenPointOf(hook), 0.3);
        h.StepSeconds(0.5);
        // What hangs on the string in this lantern's picture (the hooks pick in a clear one): one,
        // on that hook.
        std::vector<const SpriteRenderer*> hanging;
        const std::string picture = "lantern_" + std::to_string(lantern) + ".svg";
        for (const SpriteRenderer* sr : World::Current().FindAllActive<SpriteRenderer>())
            if (sr->sprite && sr->color.a > 0 && sr->sprite->File().ends_with(picture) &&
                sr->Owner().HierarchyPath().starts_with("Level_10/string/"))
                hanging.push_back(sr);
        ASSERT_EQ(hanging.size(), 1u) << "lantern " << lantern;
        EXPECT_NEAR(hanging[0]->GetTransform().Position().x, hook.x, 0.05f) << hanging[0]->Owner().HierarchyPath();
    }
    h.StepSeconds(1.0);
    EXPECT_EQ(Get<game::MultipleWinCondition>(*h.Find("Level_10"), "party").amount, 1);  // the lights are up
    EXPECT_EQ(h.Log().Count(LogLevel::Error), 0) << h.Log().Lines(LogLevel::Error).front();
}

// 1-12: lights out too soon loses, and the note says in the level's words what was not ready yet.
TEST_F(ChapterContentTest, ALossInTheDarkSaysWhatWasNotReady) {
    struct Case {
        std::vector<std::string> done;  // "tap PATH" or "drag PATH TO-PATH", below Level_12
        std::string why;
    } cases[] = {
        {{}, "Curtains open, cat up."},
        {{"tap curtains"}, "The cat was not in bed."},
        {{"tap curtains", "drag yarn toybox", "drag cat_sleepy basket"}, "The cat had no blanket."},
        {{"tap wardrobe_door", "drag yarn toybox", "drag cat_sleepy basket", "drag blanket basket/cat"},
         "The curtains were open."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PlayLevel(11);
        for (const std::string& step : c.done) {
            std::istringstream words(step);
            std::string verb, path, to;
            words >> verb >> path >> to;
            if (verb == "tap")
                ASSERT_TRUE(et::TapObject(h, "Level_12/" + path)) << step;
            else
                ASSERT_TRUE(et::DragObject(h, "Level_12/" + path, "Level_12/" + to, 0.3)) << step;
            h.StepSeconds(1.0);
        }
        ASSERT_TRUE(et::TapObject(h, "Level_12/lamp"));
        h.StepSeconds(0.9);
        std::vector<std::string> note;
        for (const WorldText* text : World::Current().FindAllActive<WorldText>())
            if (text->Owner().HierarchyPath().starts_with("Level_12/note/")) note.push_back(text->Text());
        EXPECT_EQ(note, (std::vector<std::string>{c.why, "Crash! Too dark!"}));
        h.StepSeconds(1.0);
        EXPECT_TRUE(LevelEnded());
    }
}

// A hint names the next step a stuck player misses: what to drop on whom, where a part hides.
TEST_F(ChapterContentTest, AHintNamesTheStepAStuckPlayerMisses) {
    struct Case {
        int chapter, level;  // from 0
        std::vector<std::string> names;
    } cases[] = {
        {1, 7, {"crab", "gull"}},  // 2-8: the crab dropped on the gull chases it off
        {0, 10, {"cat"}},          // 1-11: the yarn lies under the sleeping cat
    };
    Resources& r = h.GetEngine().GetResources();
    for (const Case& c : cases) {
        auto config = r.LoadResource<game::LevelConfig>(game::LevelConfig::ResourcePath(c.chapter, c.level));
        ASSERT_TRUE(config);
        for (const std::string& name : c.names)
            EXPECT_NE(config->hint.find(name), std::string::npos) << config->hint << " names no " << name;
    }
}

// While the cat sleeps in the suitcase nothing is packed, wherever in the case it is dropped;
// once it has gone the case takes things all over.
TEST_F(ChapterContentTest, NothingIsPackedUnderTheSleepingCat) {
    PlayLevel(7);
    SceneObject* glasses = h.Find("Level_8/glasses");
    ASSERT_TRUE(glasses);
    const Vec3 start = glasses->GetTransform().Position();
    const Vec3 middle = h.Find("Level_8/case")->GetTransform().Position();
    // The inside of the open case, just within its corners.
    const Vec3 corners[] = {{-1.57f, -0.71f, 0}, {1.57f, -0.71f, 0}, {-1.57f, 0.71f, 0}, {1.57f, 0.71f, 0}};
    auto& packed = Get<game::MultipleWinCondition>(*h.Find("Level_8"), "case");
    for (const Vec3& corner : corners) {
        et::Drag(h, et::ScreenPointOf(start), et::ScreenPointOf(middle + corner), 0.3);
        h.StepSeconds(0.5);
        EXPECT_TRUE(NearlyEqual(glasses->GetTransform().Position(), start));
        EXPECT_EQ(packed.amount, 3);
    }
    ASSERT_TRUE(et::TapObject(h, "Level_8/cat"));
    h.StepSeconds(1.0);
    et::Drag(h, et::ScreenPointOf(start), et::ScreenPointOf(middle + corners[1]), 0.3);
    h.StepSeconds(1.0);
    EXPECT_EQ(packed.amount, 2);
}

// The crown leaves the chest when it is collected: it is the player's now.
TEST_F(ChapterContentTest, TheCollectedCrownIsNoLongerInTheChest) {
    PlayLevel(5);
    ASSERT_TRUE(et::TapObject(h, "Level_6/drawer"));
    h.StepSeconds(1.0);
    ASSERT_TRUE(et::DragObject(h, "Level_6/key", "Level_6/chest", 0.3));
    h.StepSeconds(1.5);
    SceneObject* crown = h.Find("Level_6/crown");
    ASSERT_TRUE(crown);
    EXPECT_TRUE(crown->ActiveInHierarchy());  // risen from the chest, shown in the popup
    h.StepSeconds(3.0);
    EXPECT_TRUE(LevelEnded());
    EXPECT_FALSE(crown->ActiveInHierarchy());
    EXPECT_EQ(h.Log().Count(LogLevel::Error), 0) << h.Log().Lines(LogLevel::Error).front();
}

}  // namespace
