// The popups that end a level, and the back-home, settings and hint popups, on the game's own
// scenes with the core and its ads as a run has them: what each button asks of the ads, which
// level the game scene loads next, the record the scene switch saves, and the sound switch.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/audio/audio.h"
#include "engine/store/kv_store.h"
#include "engine/testing/testing_input.h"
#include "engine/ui/ui_text.h"
#include "game/core/audio/audio_manager.h"
#include "game/core/data/game_data.h"
#include "game/core/game_manager.h"
#include "game/gameplay/level_manager.h"
#include "game/ui/base/ui_manager.h"
#include "game/ui/popups/popup_lose.h"
#include "game/ui/popups/popup_win.h"
#include "services_game_fixture.h"

namespace services_game_test {
namespace {

using engine::LogLevel;
using game::GameData;
using game::PopupId;

// On each implementation of the services: every button here asks something of the ads.
class ResultPopupsTest : public EachServicesGameTest {
  protected:
    ResultPopupsTest() : EachServicesGameTest(GameSetup{.devRun = false, .gameScenes = true}) {}

    // The game scene on the selected level of `record`, settled with its ads loaded.
    void Play(const std::string& record) {
        h->GetEngine().Prefs().Set("GameData", record);
        Start();
        StepSeconds(2);
    }
    game::LevelManager& Manager() { return *h->Find("LevelManager")->GetComponent<game::LevelManager>(); }
    game::UIManager& Ui() { return *game::UIManager::Instance(); }
    GameData& Record() { return *GameData::Instance(); }
    // Taps a control of a popup or of the panel, once an entry animation has let go of it.
    void Tap(const std::string& path) {
        StepSeconds(0.7);
        ASSERT_TRUE(engine::testing::TapObject(*h, "GameCanvas/" + path));
    }
    // Runs frames until a game scene plays level `level` (counted from 1) and has not ended it.
    bool Plays(int level) {
        return StepUntil(
            [&] {
                engine::SceneObject* manager = h->Find("LevelManager");
                return h->Find("Level_" + std::to_string(level)) && manager &&
                       !manager->GetComponent<game::LevelManager>()->HasEnded();
            },
            10);
    }
    // The record as the store on the device holds it.
    nlohmann::json OnDevice() {
        std::string error;
        auto store = engine::KeyValueStore::Open(h->DataDir() / "prefs.db", &error);
        if (!store) {
            ADD_FAILURE() << error;
            return {};
        }
        return nlohmann::json::parse(store->GetString("GameData", "{}"));
    }
    bool MRecShown() { return Driver().ViewShown(Format::MRec); }
    std::string Music() { return game::AudioManager::Instance()->musicSource->Clip()->Path(); }
    std::vector<std::string> Analytics(const std::string& name) {
        std::vector<std::string> out;
        for (const auto& r : Events("analytics"))
            if (r.name == name) out.push_back(r.parameters.dump());
        return out;
    }
};

EACH_SERVICES_BACKEND(ResultPopupsTest);

TEST_P(ResultPopupsTest, NextPlaysTheLevelTheWinSelectedAndTheSwitchSavesIt) {
    Play("{}");
    ASSERT_TRUE(engine::testing::TapObject(*h, "Level_1/lamp"));
    ASSERT_TRUE(StepUntil([&] { return Ui().IsPopupOpen(PopupId::Win); }, 5));
    EXPECT_EQ(Music(), "audio/music_win.ogg");
    StepSeconds(1.5);  // the medium rectangle loads
    EXPECT_TRUE(MRecShown());
    EXPECT_EQ(Record().SelectedLevelIndex, 1);
    EXPECT_FALSE(OnDevice().contains("SelectedLevelIndex"));  // wins change the record in memory only
    Tap("Popups/PopupWin/Card/Next");
    // The interstitial lets the game go on as soon as it is displayed.
    EXPECT_EQ(FullScreen(), FullScreenAd::Interstitial);
    EXPECT_TRUE(Log().Contains(LogLevel::Info, "next"));
    EXPECT_TRUE(Log().Contains(LogLevel::Info, "next complete"));
    EXPECT_FALSE(MRecShown());
    ASSERT_TRUE(Plays(2));
    nlohmann::json saved = OnDevice();
    EXPECT_EQ(saved["SelectedLevelIndex"], 1);
    EXPECT_EQ(saved["CurrentLevelIndex"], 1);
    EXPECT_EQ(Music(), "audio/music_home.ogg");
    EXPECT_FALSE(Ui().HasOpenPopup());
    EXPECT_EQ(Log().Count(LogLevel::Error), 0) << Log().Lines(LogLevel::Error).front();
}

TEST_P(ResultPopupsTest, NextWithTheAdsOffLogsBothLinesInOrderAndGoesOnAtOnce) {
    Play("{}");
    game::GameManager::Instance()->IsEnableAds = false;
    Manager().Win();
    // The local events' writer thread says when it makes its database; it has said so before the
    // log is cleared, however late a loaded machine runs it.
    Events();
    Log().Clear();
    Tap("Popups/PopupWin/Card/Next");
    std::vector<std::string> lines = Log().Lines(LogLevel::Info);
    // What is heard (the button's click) is logged too; the popup's own lines are what counts here.
    std::erase_if(lines,
                  [](const std::string& l) { return l.starts_with("sound ") || l.starts_with("music "); });
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "next");
    EXPECT_EQ(lines[1], "next complete");
    EXPECT_FALSE(FullScreen());
    ASSERT_TRUE(Plays(2));
}

TEST_P(ResultPopupsTest, RestartAfterAWinStepsBackAndPlaysTheWonLevelAgain) {
    Play(R"({"CurrentLevelIndex":4,"SelectedLevelIndex":4,"CurrentChapter1LevelIndex":4})");
    ASSERT_TRUE(h->Find("Level_5"));
    Manager().Win();
    EXPECT_EQ(Record().SelectedLevelIndex, 5);
    Tap("Popups/PopupWin/Card/Restart");
    EXPECT_FALSE(MRecShown());
    ASSERT_TRUE(Plays(5));
    nlohmann::json saved = OnDevice();
    EXPECT_EQ(saved["SelectedLevelIndex"], 4);
    EXPECT_EQ(saved["CurrentLevelIndex"], 5);  // the progress stays
}

// The first chapter's 10th level won as the furthest: the win selects the second chapter's first
// level, and restart plays the 10th again, not the level before the selection.
TEST_P(ResultPopupsTest, RestartPlaysTheWonLevelWhateverTheWinSelected) {
    Play(R"({"CurrentLevelIndex":9,"SelectedLevelIndex":9,"CurrentChapter1LevelIndex":9})");
    Manager().Win();
    EXPECT_EQ((std::pair{Record().SelectedChapterIndex, Record().SelectedLevelIndex}), (std::pair{1, 0}));
    Tap("Popups/PopupWin/Card/Restart");
    ASSERT_TRUE(Plays(10));
    nlohmann::json saved = OnDevice();
    EXPECT_EQ(saved["SelectedChapterIndex"], 0);
    EXPECT_EQ(saved["SelectedLevelIndex"], 9);
    EXPECT_EQ(saved["CurrentChapterIndex"], 1);
}

TEST_P(ResultPopupsTest, RestartWithoutAnEndedLevelKeepsTheSelection) {
    Play(R"({"CurrentLevelIndex":4,"SelectedLevelIndex":4,"CurrentChapter1LevelIndex":4})");
    Record().SelectedLevelIndex = 6;
    game::PopupWin::SelectPlayedLevel();
    EXPECT_EQ(Record().SelectedLevelIndex, 6);
    EXPECT_TRUE(Log().Contains(
        LogLevel::Error, "The win popup's replay has no ended level to play again; the selection stays"));
}

TEST_P(ResultPopupsTest, RestartAfterALossPlaysTheLevelAgainWithTheFailKept) {
    Play(R"({"CurrentLevelIndex":2,"SelectedLevelIndex":2,"CurrentChapter1LevelIndex":2})");
    Manager().Lose();
    ASSERT_TRUE(Ui().IsPopupOpen(PopupId::Lose));
    EXPECT_EQ(Music(), "audio/music_lose.ogg");
    Tap("Popups/PopupLose/Card/Restart");
    EXPECT_EQ(FullScreen(), FullScreenAd::Interstitial);
    ASSERT_TRUE(Plays(3));
    EXPECT_EQ(OnDevice()["FailCount"], 1);
    EXPECT_EQ(OnDevice()["SelectedLevelIndex"], 2);
}

TEST_P(ResultPopupsTest, SkipPassesTheLostLevelOnceTheRewardIsEarned) {
    Play(R"({"CurrentLevelIndex":2,"SelectedLevelIndex":2,"CurrentChapter1LevelIndex":2})");
    Manager().Lose();
    Tap("Popups/PopupLose/Card/Skip");
    ASSERT_EQ(FullScreen(), FullScreenAd::Rewarded);
    StepSeconds(2);  // watching: nothing is passed before the reward
    EXPECT_EQ(Record().SelectedLevelIndex, 2);
    EXPECT_EQ(Record().FailCount, 1);
    CloseFullScreen();
    ASSERT_TRUE(Plays(4));
    nlohmann::json saved = OnDevice();
    EXPECT_EQ(saved["SelectedLevelIndex"], 3);
    EXPECT_EQ(saved["CurrentLevelIndex"], 3);
    EXPECT_EQ(saved["FailCount"], 0);
    // A skip is a pass, with its events.
    EXPECT_EQ(Analytics("ads_reward_complete"),
              (std::vector<std::string>{R"({"placement":"popup_lose_next"})"}));
    EXPECT_EQ(Analytics("level_complete").size(), 1u);
    EXPECT_EQ(Analytics("checkpoint_0_2").size(), 1u);
}

TEST_P(ResultPopupsTest, ASkipWithoutAnAdLeavesThePlayerOnTheLosePopup) {
    Use(R"({ "mediation": { "rewarded": { "fill": 0 } } })");
    Play(R"({"CurrentLevelIndex":2,"SelectedLevelIndex":2,"CurrentChapter1LevelIndex":2})");
    Manager().Lose();
    Tap("Popups/PopupLose/Card/Skip");
    EXPECT_TRUE(Log().Contains(LogLevel::Warning, "Rewarded ad not ready"));
    EXPECT_TRUE(h->Find("Core/AdsCanvas/AdNotLoadedYet")->ActiveSelf());
    StepSeconds(2);
    EXPECT_TRUE(Ui().IsPopupOpen(PopupId::Lose));
    EXPECT_TRUE(h->Find("Level_3"));
    EXPECT_EQ(Record().SelectedLevelIndex, 2);
    EXPECT_EQ(Record().FailCount, 1);
}

TEST_P(ResultPopupsTest, ASkipAskedTwicePassesOneLevel) {
    Play(R"({"CurrentLevelIndex":2,"SelectedLevelIndex":2,"CurrentChapter1LevelIndex":2})");
    game::GameManager::Instance()->IsEnableAds = false;  // each skip is granted at once
    Manager().Lose();
    StepSeconds(0.7);
    auto& popup = *static_cast<game::PopupLose*>(Ui().Popup(PopupId::Lose));
    popup.OnClickNext();
    popup.OnClickNext();
    EXPECT_TRUE(
        Log().Contains(LogLevel::Warning, "The level has already been passed: OnSkipLevel is ignored"));
    EXPECT_EQ(Record().SelectedLevelIndex, 3);
    EXPECT_EQ(Record().CurrentLevelIndex, 3);
    ASSERT_TRUE(Plays(4));
    StepSeconds(2);
    EXPECT_TRUE(h->Find("Level_4"));
    EXPECT_EQ(Analytics("level_complete").size(), 1u);
}

TEST_P(ResultPopupsTest, AWonLevelIsNotSkippedAsWell) {
    Play(R"({"CurrentLevelIndex":2,"SelectedLevelIndex":2,"CurrentChapter1LevelIndex":2})");
    Manager().Win();
    Manager().OnSkipLevel();
    EXPECT_EQ(Record().SelectedLevelIndex, 3);
    EXPECT_EQ(Record().CurrentLevelIndex, 3);
}

TEST_P(ResultPopupsTest, TheConfirmationAsksAndYesLoadsTheHomeScene) {
    Play(R"({"CurrentLevelIndex":2,"SelectedLevelIndex":2,"CurrentChapter1LevelIndex":2})");
    Tap("Panel/ButtonHome");
    ASSERT_TRUE(Ui().IsPopupOpen(PopupId::ConfirmBackHome));
    Tap("Popups/PopupConfirmBackHome/Card/No");
    EXPECT_FALSE(Ui().HasOpenPopup());
    Tap("Panel/ButtonHome");
    Tap("Popups/PopupConfirmBackHome/Card/Yes");
    EXPECT_EQ(FullScreen(), FullScreenAd::Interstitial);
    // The home scene comes once the overlay has closed; the switch saved the record.
    ASSERT_TRUE(StepUntil([this] { return h->Find("HomeCanvas/PanelHome") != nullptr; }, 3));
    EXPECT_FALSE(h->Find("Level_3"));
    EXPECT_EQ(OnDevice()["SelectedLevelIndex"], 2);
    EXPECT_EQ(Log().Count(LogLevel::Error), 0);
}

TEST_P(ResultPopupsTest, TheSoundSwitchTurnsBothOutputsOffAndOn) {
    Play(R"({"CurrentLevelIndex":2,"SelectedLevelIndex":2,"CurrentChapter1LevelIndex":2})");
    auto& audio = *game::AudioManager::Instance();
    Tap("Panel/ButtonSettings");
    ASSERT_TRUE(Ui().IsPopupOpen(PopupId::Settings));
    StepSeconds(1.5);
    EXPECT_TRUE(MRecShown());
    engine::SceneObject& off = *h->Find("GameCanvas/Popups/PopupSettings/Card/Sound/Off");
    EXPECT_FALSE(off.ActiveSelf());
    for (bool on : {false, true}) {
        Tap("Popups/PopupSettings/Card/Sound");
        EXPECT_EQ(Record().IsAudioEnabled, on);
        EXPECT_EQ(audio.musicSource->Enabled(), on);
        EXPECT_EQ(audio.soundSource->Enabled(), on);
        EXPECT_EQ(off.ActiveSelf(), !on);
    }
    Tap("Popups/PopupSettings/Card/Close");
    EXPECT_FALSE(Ui().HasOpenPopup());
    // Its ad goes with it: left up, it would cover the level and take its taps.
    EXPECT_FALSE(MRecShown());
    // Opened again, it shows the switch as the record has it.
    Record().IsAudioEnabled = false;
    Tap("Panel/ButtonSettings");
    EXPECT_TRUE(off.ActiveSelf());
}

TEST_P(ResultPopupsTest, TheHintPopupShowsTheTextItIsGivenAndKeepsItOtherwise) {
    Play(R"({"CurrentLevelIndex":2,"SelectedLevelIndex":2,"CurrentChapter1LevelIndex":2})");
    auto text = [&] {
        return h->Find("GameCanvas/Popups/PopupHint/Card/Box/Text")->GetComponent<engine::UIText>()->Text();
    };
    Ui().OpenPopup(PopupId::Hint, std::string("Look under the mat."));
    EXPECT_EQ(text(), "Look under the mat.");
    Ui().Popup(PopupId::Hint)->Close();
    Ui().OpenPopup(PopupId::Hint);
    EXPECT_EQ(text(), "Look under the mat.");
    Ui().OpenPopup(PopupId::Hint, 7);
    EXPECT_EQ(text(), "Look under the mat.");
    EXPECT_TRUE(Log().Contains(LogLevel::Error, "The hint popup was given something other than a text"));
}

TEST_P(ResultPopupsTest, TheHintAdIsOfferedPastTheFirstLevelAndRefillsTheStockToOne) {
    Play("{}");
    EXPECT_TRUE(Analytics("ads_reward_offer").empty());
    EXPECT_FALSE(h->Find("GameCanvas/Panel/ButtonHint")->ActiveSelf());
    ASSERT_TRUE(h->LoadScene("Game"));  // the same player, past the first level
    Record().CurrentLevelIndex = Record().SelectedLevelIndex = 2;
    Record().HintAmount = 0;
    ASSERT_TRUE(h->LoadScene("Game"));
    StepSeconds(2);
    EXPECT_EQ(Analytics("ads_reward_offer"), (std::vector<std::string>{R"({"placement":"gameplay_hint"})"}));
    Tap("Panel/ButtonHint");
    ASSERT_EQ(FullScreen(), FullScreenAd::Rewarded);
    CloseFullScreen();
    Step();
    EXPECT_EQ(Record().HintAmount, 1);
    EXPECT_FALSE(Ui().HasOpenPopup());
    EXPECT_EQ(Analytics("ads_reward_complete"), (std::vector<std::string>{R"({"placement":"button_hint"})"}));
    Tap("Panel/ButtonHint");
    EXPECT_TRUE(Ui().IsPopupOpen(PopupId::Hint));
    EXPECT_EQ(Record().HintAmount, 0);
}

}  // namespace
}  // namespace services_game_test
