// The game's own content of this round: the core template as a development run places it, the
// transition overlay, every music and sound clip, the game screen's UI and its popups.
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/testing.h"
#include "engine/ui/ui_button.h"
#include "game/core/audio/audio_manager.h"
#include "game/core/config_manager.h"
#include "game/core/data/data_manager.h"
#include "game/core/data/game_data.h"
#include "game/core/scene/load_scene_manager.h"
#include "game/load/run_start.h"
#include "game/ui/base/ui_manager.h"
#include "game/ui/button/button_click.h"
#include "game/ui/popups/popup_collect_item.h"

using namespace engine;
using namespace game;
namespace et = engine::testing;

namespace {

// Runs the game's real content in a harness set up as a development run and checks managers,
// clips, the overlay and the popups. The constructor writes a scene that holds only the game
// canvas, puts that folder ahead of the source content, calls BeforeFirstScene and then loads the
// scene. Tests reach the managers through their static instances and move time on with
// StepSeconds, so animation states depend on the seconds stepped so far. The static GameData
// instance is cleared before and after each test so that no record carries over.
class CoreContentTest : public ::testing::Test {
  protected:
    CoreContentTest() {
        GameData::SetInstance(nullptr);
        scratch.Write(
            "scenes/Game.json",
            R"({ "objects": [ { "template": "templates/ui/GameCanvas.json", "name": "Canvas" } ] })");
        h = std::make_unique<et::Harness>(
            et::HarnessOptions{.contentDirs = {scratch.Path(), TRINKIT_SOURCE_CONTENT}, .devRun = true});
        BeforeFirstScene({true, "Game"});
        // An ASSERT cannot be used in a constructor, so a failed load is recorded here and the
        // test body still runs.
        EXPECT_TRUE(h->LoadScene("Game"));
    }
    // The destructor body runs before the members are destroyed, so the record is cleared while
    // the harness still exists.
    ~CoreContentTest() override { GameData::SetInstance(nullptr); }

    // Declared before the harness so that it is destroyed after it: the folder outlasts the engine
    // that reads from it.
    et::TempDir scratch;
    std::unique_ptr<et::Harness> h;
};

TEST_F(CoreContentTest, ADevelopmentRunHasEveryManagerWithItsSettings) {
    // The log already covers start-up and the scene load, so a single warning from either fails
    // the test.
    EXPECT_EQ(h->Log().Count(LogLevel::Error), 0);
    EXPECT_EQ(h->Log().Count(LogLevel::Warning), 0);
    ASSERT_NE(GameData::Instance(), nullptr);
    EXPECT_EQ(ConfigManager::Instance()->LevelAmount, (std::vector<int32_t>{12, 10}));
    EXPECT_EQ(ConfigManager::Instance()->Owner().Name(), "Core");
    EXPECT_TRUE(ConfigManager::Instance()->Owner().GetScene()->IsPersistent());
    EXPECT_EQ(DataManager::Instance()->Owner().Name(), "Core");
    EXPECT_EQ(LoadSceneManager::Instance()->CurrentScene(), SceneId::Game);

    AudioManager* audio = AudioManager::Instance();
    ASSERT_TRUE(audio->musicSource && audio->soundSource);
    for (MusicId id : {MusicId::Home, MusicId::Win, MusicId::Lose}) {
        const auto* clip = audio->musicById.Find(id);
        // Find gives a pointer to the table entry: the first half checks that the id is listed,
        // the second that its clip is set.
        ASSERT_TRUE(clip && *clip) << EnumName(id);
        // The length bounds also catch mixed-up clips, since a sound of under a second could not
        // pass as music.
        EXPECT_GT((*clip)->Length(), 2.0f);
        EXPECT_LT((*clip)->Length(), 20.0f);
    }
    for (SoundId id :
         {SoundId::ClickButton, SoundId::ClickItem, SoundId::Popup, SoundId::False, SoundId::True}) {
        const auto* clip = audio->soundById.Find(id);
        ASSERT_TRUE(clip && *clip) << EnumName(id);
        EXPECT_GT((*clip)->Length(), 0.02f);
        EXPECT_LT((*clip)->Length(), 1.0f);
    }
    audio->PlayMusic(MusicId::Home);
    EXPECT_TRUE(audio->musicSource->IsPlaying());
}

TEST_F(CoreContentTest, TheOverlayCoversTheSwitchAndUncoversTheNewScene) {
    LoadSceneManager* loader = LoadSceneManager::Instance();
    SceneObject& overlay = loader->transition->Owner();
    EXPECT_FALSE(overlay.ActiveSelf());
    auto* group = overlay.GetComponent<CanvasGroup>();
    loader->transition->Close(nullptr);
    // At 0.2 seconds the fade must be under way but unfinished; the next 0.25 seconds bring it to
    // its end at 0.45.
    h->StepSeconds(0.2);
    EXPECT_GT(group->alpha, 0.1f);
    EXPECT_LT(group->alpha, 0.95f);
    h->StepSeconds(0.25);
    EXPECT_TRUE(loader->transition->IsCloseComplete());
    EXPECT_FLOAT_EQ(group->alpha, 1);
    loader->OpenAnimation();
    h->StepSeconds(0.5);
    EXPECT_FALSE(overlay.ActiveSelf());
    EXPECT_LT(group->alpha, 0.1f);  // hidden in the frame its clip ends
}

TEST_F(CoreContentTest, EveryPopupOfThisRoundOpensFromTheGameCanvas) {
    UIManager* ui = UIManager::Instance();
    ASSERT_EQ(ui->Owner().Name(), "Canvas");
    Device& device = h->GetEngine().GetDevice();
    for (PopupId id : {PopupId::CollectItem, PopupId::Internet, PopupId::LevelTitle}) {
        // The internet popup is the connection watch's: it stays up only while the device is offline.
        device.SetNetworkOverride(id != PopupId::Internet);
        ui->OpenPopup(id, ItemConfig{Sprite::Make(800, 400), {}});
        ASSERT_TRUE(ui->IsPopupOpen(id)) << EnumName(id);
        h->StepSeconds(0.6);  // the entry animations are short
        PopupBase* p = ui->Popup(id);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->GetComponent<CanvasGroup>()->interactable) << EnumName(id);
        EXPECT_EQ(p->GetTransform().Parent(), &h->Find("Canvas/Popups")->GetTransform());
        // The network returns before the popup is closed, so the internet popup has no reason left
        // to stay up when it is checked below.
        device.SetNetworkOverride(true);
        if (id != PopupId::CollectItem) p->Close();
        h->StepSeconds(1);
        EXPECT_FALSE(ui->IsPopupOpen(id)) << EnumName(id);  // the item popup closes by itself
    }
    // Each opening must be matched by one closing, including the item popup's own.
    EXPECT_EQ(ui->PopupOpenCount(), 0);
    EXPECT_EQ(h->Log().Count(LogLevel::Error), 0);
    EXPECT_EQ(h->Log().Count(LogLevel::Warning), 0);
}

TEST_F(CoreContentTest, TheItemPopupsOkButtonGivesFeedbackAndCollects) {
    UIManager* ui = UIManager::Instance();
    ui->OpenPopup(PopupId::CollectItem, ItemConfig{Sprite::Make(100, 150), {}});
    auto* popup = dynamic_cast<PopupCollectItem*>(ui->Popup(PopupId::CollectItem));
    ASSERT_NE(popup, nullptr);
    // The 100 x 150 sprite is scaled to a height of 220 with its proportions kept, so the width is
    // 220 * 100 / 150, about 146.7.
    EXPECT_EQ(h->Find("Canvas/Popups/PopupCollectItem/Panel/Item")->GetComponent<UIRect>()->Size(),
              Vec2(220.0f * 2 / 3, 220));
    int collected = 0;
    popup->Collected.AddListener([&] { ++collected; });
    auto* ok = h->Find("Canvas/Popups/PopupCollectItem/Panel/Ok")->GetComponent<UIButton>();
    EXPECT_FALSE(ok->IsInteractable());  // until the entry has played
    // Long enough for the entry to finish, yet before the popup closes by itself, so the closing
    // seen below comes from the click.
    h->StepSeconds(0.45);
    ASSERT_TRUE(ok->IsInteractable());
    ok->Click();
    // No time is stepped after Click, so the event and the closing must both happen within the
    // call.
    EXPECT_EQ(collected, 1);
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_NE(ok->GetComponent<ButtonClick>()->config, nullptr);
}

}  // namespace
