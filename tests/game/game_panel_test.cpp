// The game panel on the game's own scene: which buttons the very first level shows, what each
// button opens, and the hint button's stock, its rewarded refill (ads off: the reward at once) and
// its idle countdown with the pulse, which the player's taps on clickables and drag starts restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/transform.h"
#include "engine/testing/testing_input.h"
#include "engine/ui/ui_text.h"
#include "game/gameplay/ui/button_hint.h"
#include "game/ui/base/ui_manager.h"
#include "gameplay_fixture.h"

using namespace engine;
namespace et = engine::testing;
using game::PopupId;

namespace {

class GamePanelTest : public gameplay_test::GameplayTest {
  protected:
    // The game scene with the test level, for a player who has reached (chapter, level).
    void Start(int chapter = 0, int level = 3, int hints = 1) {
        Record().CurrentChapterIndex = chapter;
        Record().CurrentLevelIndex = level;
        Record().HintAmount = hints;
        StartGame();
        ASSERT_TRUE(h.Find("KeyAndDoor"));
    }
    SceneObject& Button(const std::string& name) { return *h.Find("GameCanvas/Panel/" + name); }
    game::ButtonHint& Hint() { return *Button("ButtonHint").GetComponent<game::ButtonHint>(); }
    float Pulse() { return Button("ButtonHint").GetTransform().Find("Body")->LocalScale().x; }
    double Now() { return h.GetEngine().GetClock().Now(); }
    // The largest scale of the pulsing rectangle over the next `seconds` (one pulse lasts a second).
    float HighestPulse(double seconds) {
        float highest = Pulse();
        for (double end = Now() + seconds; Now() < end;) {
            h.Step();
            highest = std::max(highest, Pulse());
        }
        return highest;
    }
    std::string Amount() {
        return h.Find("GameCanvas/Panel/ButtonHint/Body/Badge/Amount")->GetComponent<UIText>()->Text();
    }
    bool AdMark() { return h.Find("GameCanvas/Panel/ButtonHint/Body/Ad")->ActiveSelf(); }
    game::UIManager& Ui() { return *game::UIManager::Instance(); }
    // A clickable that does nothing, at the bottom left of the play area.
    void SpawnBell() {
        Spawn(R"({ "name": "bell", "transform": { "position": [-2.5, -4, 0] },
                   "components": [ { "type": "SpriteRenderer", "sprite": "sprites/dot.svg", "sortingOrder": 3 },
                                   { "type": "CircleCollider2D", "radius": 0.3 }, { "type": "Clickable" } ] })");
    }
    // The game time left until `seconds` after `levelStart` (when the countdown began, give or
    // take the frames of the scene's start).
    double Until(double seconds) { return levelStart + seconds - Now(); }
    double levelStart = 0;
};

TEST_F(GamePanelTest, TheVeryFirstLevelShowsOnlyTheSettingsButton) {
    struct Case {
        int chapter, level;
        bool shown;
    } cases[] = {{0, 0, false}, {0, 1, true}, {0, 9, true}, {1, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.chapter) + ", " + std::to_string(c.level));
        Start(c.chapter, c.level);
        EXPECT_EQ(Button("ButtonHint").ActiveSelf(), c.shown);
        EXPECT_EQ(Button("ButtonHome").ActiveSelf(), c.shown);
        EXPECT_TRUE(Button("ButtonSettings").ActiveSelf());
    }
    // Switched off, the hint button neither counts nor pulses.
    Start(0, 0);
    float counted = Hint().count;
    EXPECT_EQ(HighestPulse(12), 1);
    EXPECT_EQ(Hint().count, counted);
}

TEST_F(GamePanelTest, EachButtonOpensItsPopup) {
    struct Case {
        const char* button;
        PopupId popup;
    } cases[] = {{"ButtonHome", PopupId::ConfirmBackHome},
                 {"ButtonSettings", PopupId::Settings},
                 {"ButtonHint", PopupId::Hint}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Start();
        ASSERT_TRUE(et::TapObject(h, "GameCanvas/Panel/" + std::string(c.button)));
        EXPECT_TRUE(Ui().IsPopupOpen(c.popup));
        EXPECT_EQ(Ui().PopupOpenCount(), 1);
    }
}

TEST_F(GamePanelTest, AHintFromTheStockShowsTheLevelsHintAndEndsTheCountdown) {
    Start(0, 3, 2);
    EXPECT_EQ(Amount(), "2");
    EXPECT_FALSE(AdMark());
    ASSERT_TRUE(et::TapObject(h, "GameCanvas/Panel/ButtonHint"));
    ASSERT_TRUE(Ui().IsPopupOpen(PopupId::Hint));
    EXPECT_EQ(h.Find("GameCanvas/Popups/PopupHint/Card/Box/Text")->GetComponent<UIText>()->Text(),
              "Drag the key to the door.");
    EXPECT_EQ(Record().HintAmount, 1);
    EXPECT_EQ(Amount(), "1");
    EXPECT_TRUE(Hint().used);
    ASSERT_TRUE(et::TapObject(h, "GameCanvas/Popups/PopupHint/Card/Ok"));
    EXPECT_TRUE(Ui().IsPopupOpen(PopupId::Hint));  // inert while it pops in
    h.StepSeconds(1);
    ASSERT_TRUE(et::TapObject(h, "GameCanvas/Popups/PopupHint/Card/Ok"));
    EXPECT_FALSE(Ui().HasOpenPopup());
    // The last hint goes too; then the ad mark stands in for the empty stock.
    ASSERT_TRUE(et::TapObject(h, "GameCanvas/Panel/ButtonHint"));
    EXPECT_EQ(Record().HintAmount, 0);
    EXPECT_EQ(Amount(), "0");
    EXPECT_TRUE(AdMark());
    // Used in this level: the button never pulses, however long the player waits.
    EXPECT_EQ(HighestPulse(25), 1);
}

TEST_F(GamePanelTest, TheRewardRefillsAnEmptyStockToExactlyOneAndOpensNothing) {
    for (int stock : {0, -2}) {
        SCOPED_TRACE(stock);
        Start(0, 3, stock);
        EXPECT_EQ(AdMark(), stock == 0);  // the mark stands for an empty stock, not a broken one
        // Ads are off here: the reward comes at once.
        ASSERT_TRUE(et::TapObject(h, "GameCanvas/Panel/ButtonHint"));
        EXPECT_EQ(Record().HintAmount, 1);
        EXPECT_EQ(Amount(), "1");
        EXPECT_FALSE(AdMark());
        EXPECT_FALSE(Ui().HasOpenPopup());
        EXPECT_FALSE(Hint().used);
        // The next tap spends it.
        ASSERT_TRUE(et::TapObject(h, "GameCanvas/Panel/ButtonHint"));
        EXPECT_TRUE(Ui().IsPopupOpen(PopupId::Hint));
        EXPECT_EQ(Record().HintAmount, 0);
    }
}

TEST_F(GamePanelTest, TheButtonPulsesAfterTenIdleSecondsAndPlayPutsThatOff) {
    Start();
    levelStart = Now();
    ASSERT_EQ(Hint().highlightDelay, 10);
    SpawnBell();
    h.StepSeconds(Until(9));
    // Taps on empty space and on a receiver are not play; the tap on the bell is.
    et::TapWorld(h, {2.5f, -5, 0});
    ASSERT_TRUE(et::TapObject(h, "KeyAndDoor/door"));
    EXPECT_GT(Hint().count, 8.9f);
    ASSERT_TRUE(et::TapObject(h, "bell"));
    EXPECT_LT(Hint().count, 0.2f);
    EXPECT_EQ(HighestPulse(Until(18.8)), 1);
    // The start of a drag is play too.
    ASSERT_TRUE(et::DragObject(h, "KeyAndDoor/key", "KeyAndDoor/bomb", 0.2));
    EXPECT_EQ(HighestPulse(Until(28.6)), 1);
    EXPECT_GT(HighestPulse(1), 1.09f);
    // Once it pulses, play no longer resets anything; the pulse goes on.
    ASSERT_TRUE(et::TapObject(h, "bell"));
    EXPECT_GE(Hint().count, Hint().highlightDelay);
    EXPECT_GT(HighestPulse(1), 1.09f);
}

TEST_F(GamePanelTest, AClickStopsThePulseAtOnce) {
    Start(0, 3, 0);
    h.StepSeconds(10);
    ASSERT_GT(HighestPulse(0.5), 1.09f);
    Hint().OnClick();
    EXPECT_EQ(Pulse(), 1);
    // The reward came at once and found the countdown over: it stays over.
    EXPECT_GE(Hint().count, Hint().highlightDelay);
    EXPECT_EQ(HighestPulse(12), 1);
}

TEST_F(GamePanelTest, TheCountdownGoesOnBehindAPopupAndTapsThereAreNotPlay) {
    Start();
    SpawnBell();
    ASSERT_TRUE(et::TapObject(h, "GameCanvas/Panel/ButtonSettings"));
    h.StepSeconds(5);
    et::TapWorld(h, {-2.5f, -4, 0});  // the bell, under the popup
    EXPECT_GT(Hint().count, 4.9f);
}

}  // namespace
