/*
 * Sets up app-wide state at creation, then on each update compares the network state with the
 * internet popup and opens or closes it so that the two agree. It keeps no record of the popup:
 * the UI manager is asked afresh on every update, so a popup closed by something else while
 * offline is asked for again on the next one.
 */
#include "game/core/game_manager.h"

#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "game/ui/base/popup_base.h"
#include "game/ui/base/ui_manager.h"

namespace game {

namespace {

// The current scene's UI manager, or null in a scene that shows no UI: the watch makes none, as
// there would be nowhere to show the popup.
UIManager* SceneUIManager() {
    if (!UIManager::HasInstance() && !engine::World::Current().FindFirstActive<UIManager>()) return nullptr;
    return UIManager::Instance();
}

}  // namespace

void GameManager::OnCreate() {
    engine::Time::SetTargetFrameRate(TargetFps);
    startupTime = engine::Engine::Current().GetDevice().LocalNow();
}

void GameManager::OnUpdate() {
    UIManager* ui = SceneUIManager();
    if (!ui) return;
    bool open = ui->IsPopupOpen(PopupId::Internet);
    if (!IsInternetAvailable()) {
        if (!open) ui->OpenPopup(PopupId::Internet);
    } else if (open) {
        if (PopupBase* popup = ui->Popup(PopupId::Internet)) popup->Close();
    }
}

engine::DateTime GameManager::Now() const {
    // A start of 10:00:00 and 90 real seconds give 10:01:30. A start given through SetStartupTime
    // replaces the base, so it shifts all later results.
    return startupTime.AddSeconds(engine::Time::RealtimeExact());
}

bool GameManager::IsInternetAvailable() {
    return engine::Engine::Current().GetDevice().IsNetworkReachable();
}

static engine::TypeRegistration<GameManager> registration("GameManager", [](auto& t) {
    t.Describe("The app-level manager (on the core object): the frame rate, the ads' master switch, the "
               "internet popup while offline.");
    t.Field("IsEnableAds", &GameManager::IsEnableAds);
    t.Field("isInternetAvailableEditor", &GameManager::isInternetAvailableEditor);
    t.Field("canvasRt", &GameManager::canvasRt);
});

}  // namespace game
