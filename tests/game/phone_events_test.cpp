// What a phone sends the game through the window: the app sent away and brought back saves the
// record, and the back key closes the top popup, else asks before leaving a level as the game
// panel's home button does, else does nothing. On the game's own content, with a real window on
// SDL's offscreen driver and the events pushed as SDL pushes them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/input/input.h"
#include "engine/store/kv_store.h"
#include "engine/testing/testing_input.h"
#include "game/cheat_console/cheat_console.h"
#include "game/core/data/game_data.h"
#include "game/gameplay/level_manager.h"
#include "game/ui/base/ui_manager.h"
#include "services_game_fixture.h"
#include "support/offscreen_window.h"

namespace services_game_test {
namespace {

using game::PopupId;
using testwindow::Key;
using testwindow::Of;

class PhoneEventsTest : public ServicesGameTest {
  protected:
    explicit PhoneEventsTest(bool devRun = false) : ServicesGameTest(GameSetup{.devRun = devRun, .gameScenes = true}) {}
    void SetUp() override {
        std::string why;
        window = offscreen.Open(why);
        if (!window) GTEST_SKIP() << "no window here: " << why;
    }
    // The scene `scene` on the selected level of `record`, settled with its ads loaded.
    void Play(const std::string& record, const std::string& scene = "Game") {
        h->GetEngine().Prefs().Set("GameData", record);
        Start(scene);
        StepSeconds(2);
    }
    // The event reaches the window's event path, and a frame runs.
    void Send(const SDL_Event& e) {
        testwindow::Push(e);
        EXPECT_TRUE(window->HandleEvents(h->GetEngine()));
        Step();
    }
    void Back() {
        Send(Key(SDLK_AC_BACK));
        StepSeconds(0.7);  // a popup's entry animation lets go of it
    }
    void Tap(const std::string& path) {
        StepSeconds(0.7);
        ASSERT_TRUE(engine::testing::TapObject(*h, path));
    }
    game::UIManager& Ui() { return *game::UIManager::Instance(); }
    std::string SavedRecord() {
        std::string error;
        auto store = engine::KeyValueStore::Open(h->DataDir() / "prefs.db", &error);
        EXPECT_TRUE(store) << error;
        return store ? store->GetString("GameData", "") : "";
    }

    testwindow::OffscreenWindow offscreen;
    engine::GameWindow* window = nullptr;  // kept by the renderer
};

TEST_F(PhoneEventsTest, TheRecordIsSavedWhenThePhoneSendsTheAppAwayAndNotWhenItComesBack) {
    Play(R"({"CurrentLevelIndex":3,"SelectedLevelIndex":3})");
    game::GameData::Instance()->HintAmount = 5;
    EXPECT_EQ(SavedRecord().find("\"HintAmount\":5"), std::string::npos);
    Send(Of(SDL_APP_WILLENTERBACKGROUND));
    EXPECT_NE(SavedRecord().find("\"HintAmount\":5"), std::string::npos) << SavedRecord();
    game::GameData::Instance()->HintAmount = 6;
    Send(Of(SDL_APP_DIDENTERFOREGROUND));
    EXPECT_NE(SavedRecord().find("\"HintAmount\":5"), std::string::npos) << "resuming writes nothing";
    // The system ends the app: the window's events end, and the run quits as at a closed window.
    testwindow::Push(Of(SDL_APP_TERMINATING));
    EXPECT_FALSE(window->HandleEvents(h->GetEngine()));
}

TEST_F(PhoneEventsTest, BackInALevelAsksBeforeGoingHomeAndBackAgainStaysInTheLevel) {
    Play(R"({"CurrentLevelIndex":3,"SelectedLevelIndex":3})");
    Back();
    EXPECT_TRUE(Ui().IsPopupOpen(PopupId::ConfirmBackHome));
    EXPECT_EQ(Ui().PopupOpenCount(), 1);
    Back();  // as its no
    EXPECT_FALSE(Ui().HasOpenPopup());
    EXPECT_TRUE(h->Find("LevelManager")) << "still in the level";
}

TEST_F(PhoneEventsTest, OnTheVeryFirstLevelWhichShowsNoHomeButtonBackDoesNothing) {
    Play("{}");
    Back();
    EXPECT_FALSE(Ui().HasOpenPopup());
    EXPECT_TRUE(h->Find("LevelManager"));
}

TEST_F(PhoneEventsTest, BackClosesTheTopPopupOnlyAsItsCloseButtonDoes) {
    Play(R"({"CurrentLevelIndex":3,"SelectedLevelIndex":3,"HintAmount":2})");
    Tap("GameCanvas/Panel/ButtonHint");
    Ui().OpenPopup(PopupId::Settings);  // on top of it
    StepSeconds(0.7);
    ASSERT_TRUE(Ui().IsPopupOpen(PopupId::Hint));
    ASSERT_EQ(Ui().PopupOpenCount(), 2);
    Back();
    EXPECT_FALSE(Ui().IsPopupOpen(PopupId::Settings));
    EXPECT_TRUE(Ui().IsPopupOpen(PopupId::Hint));
    Back();
    EXPECT_FALSE(Ui().HasOpenPopup());
    EXPECT_FALSE(Ui().IsPopupOpen(PopupId::ConfirmBackHome)) << "one press closes one popup";
}

// On the local services alone: the ad they draw over the window is what takes the key.
TEST_F(PhoneEventsTest, TheEndOfALevelStaysAndAFullScreenAdTakesTheKeyFromTheGame) {
    Play(R"({"CurrentLevelIndex":3,"SelectedLevelIndex":3})");
    h->Find("LevelManager")->GetComponent<game::LevelManager>()->Win();
    ASSERT_TRUE(StepUntil([&] { return Ui().IsPopupOpen(PopupId::Win); }, 5));
    Back();
    EXPECT_TRUE(Ui().IsPopupOpen(PopupId::Win));
    EXPECT_EQ(Ui().PopupOpenCount(), 1);
    // Next shows an interstitial over everything: the key is nobody's below it.
    Tap("GameCanvas/Popups/PopupWin/Card/Next");
    ASSERT_EQ(FullScreen(), FullScreenAd::Interstitial);
    testwindow::Push(Key(SDLK_AC_BACK));
    window->HandleEvents(h->GetEngine());
    Step();
    EXPECT_FALSE(engine::input::BackPressed());
    EXPECT_EQ(FullScreen(), FullScreenAd::Interstitial);
}

TEST_F(PhoneEventsTest, OnTheHomeScreenBackClosesTheChapterListAndElseDoesNothing) {
    Play(R"({"CurrentLevelIndex":3,"SelectedLevelIndex":3})", "Home");
    Back();
    EXPECT_FALSE(Ui().HasOpenPopup());
    Tap("HomeCanvas/PanelHome/ButtonChapters");
    ASSERT_TRUE(Ui().IsPopupOpen(PopupId::Chapters));
    Send(Key(SDLK_ESCAPE));  // a desktop's back
    EXPECT_FALSE(Ui().HasOpenPopup());
    EXPECT_TRUE(h->Find("HomeCanvas/PanelHome")->ActiveInHierarchy());
}

// A development run, whose cheat console lies over every screen.
class CheatConsoleBackTest : public PhoneEventsTest {
  protected:
    CheatConsoleBackTest() : PhoneEventsTest(true) {}
    bool PanelOpen() { return h->Find("DevTools/CheatConsole/Panel")->ActiveSelf(); }
};

TEST_F(CheatConsoleBackTest, BackClosesTheOpenCheatPanelFirstThenThePopupUnderIt) {
    Play(R"({"CurrentLevelIndex":3,"SelectedLevelIndex":3})");
    Ui().OpenPopup(PopupId::Settings);
    h->Find("DevTools/CheatConsole")->GetComponent<game::CheatConsole>()->OpenCheatPanel();
    Step();
    ASSERT_TRUE(PanelOpen());
    ASSERT_EQ(Ui().PopupOpenCount(), 2);  // the panel counts as a popup of the screen
    Back();
    EXPECT_FALSE(PanelOpen());
    EXPECT_TRUE(Ui().IsPopupOpen(PopupId::Settings));
    EXPECT_EQ(Ui().PopupOpenCount(), 1);
    Back();
    EXPECT_FALSE(Ui().HasOpenPopup());
    // With the panel open over the level alone, back closes it and asks nothing.
    h->Find("DevTools/CheatConsole")->GetComponent<game::CheatConsole>()->OpenCheatPanel();
    Step();
    Back();
    EXPECT_FALSE(PanelOpen());
    EXPECT_FALSE(Ui().HasOpenPopup());
}

}  // namespace
}  // namespace services_game_test
