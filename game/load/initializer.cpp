/*
 * Boots the game in one routine that OnStart launches and that gives up the frame between its
 * steps. Nothing is loaded until the connection is there; then the record comes first, the sound
 * and vibration switches and the music next, and the services last. The progress bar runs beside
 * this work on its own tween, which feeds SetProgress. When the last wait is over, the record
 * decides which scene opens.
 */
#include "game/load/initializer.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "game/core/ads/admob_manager.h"
#include "game/core/ads/max_manager.h"
#include "game/core/analytics/appsflyer_event_register.h"
#include "game/core/analytics/firebase_manager.h"
#include "game/core/audio/audio_manager.h"
#include "game/core/data/data_manager.h"
#include "game/core/data/game_data.h"
#include "game/core/game_manager.h"
#include "game/core/scene/load_scene_manager.h"
#include "game/core/vibration/vibration_manager.h"

namespace game {

namespace {

constexpr float kBarSeconds = 3;

}  // namespace

engine::Routine StartServices() {
    // The waits between the calls spread the cost of starting the services over several frames.
    MaxManager::Instance()->Initialize();
    co_await engine::NextFrame();
    AdMobManager::Instance()->Initialize();
    co_await engine::NextFrame();
    FirebaseManager::Instance()->Initialize();
    co_await engine::NextFrame();
    AppsflyerEventRegister::StartAdRevenueConnector();
}

void Initializer::OnStart() {
    StartRoutine(Boot());
}

void Initializer::SetProgress(float progress) {
    // Clamping keeps the fill and the marker inside the bar whatever value a caller passes.
    progress = std::clamp(progress, 0.0f, 1.0f);
    if (fillImage)
        fillImage->SetFillAmount(progress);
    else
        engine::log::Error("The loading screen has no progress fill");
    // Half the travel is taken off because the marker is placed from the bar's centre: progress
    // 0.25 gives 130 - 260 = -130.
    if (heartRt)
        heartRt->SetAnchoredPositionX(progress * MarkerTravel - MarkerTravel / 2);
    else
        engine::log::Error("The loading screen has no progress marker");
}

engine::Routine Initializer::Boot() {
    co_await engine::NextFrame();
    // No time-out: the game needs the connection, and the internet popup says so meanwhile.
    co_await engine::WaitUntil([] { return GameManager::IsInternetAvailable(); });

    // The bar is driven by time, not by the work: full (or nearly) when the scene is asked for.
    tween = engine::TweenFloat(
        this, [] { return 0.0f; }, [this](float value) { SetProgress(value); }, 1, kBarSeconds);
    DataManager::Instance()->LoadData();
    co_await engine::NextFrame();

    AudioManager::Instance()->ToggleAudioSource();
    VibrationManager::Instance().ToggleVibration();
    AudioManager::Instance()->PlayMusic(MusicId::Home);
    co_await engine::NextFrame();

    co_await StartServices();
    // This wait begins after the services have started, while the bar began before the record was
    // loaded, so the boot lasts longer than the bar's three seconds.
    co_await engine::WaitSeconds(kBarSeconds);

    // The tween is stopped before the bar is filled, so a late update cannot pull it back below 1.
    tween.Stop(false);
    SetProgress(1);
    const GameData& data = GameData::Required();
    // Both indices must be 0 to go straight into the game; chapter 0 with level 1 already opens
    // home.
    SceneId first = data.CurrentChapterIndex == 0 && data.CurrentLevelIndex == 0 ? SceneId::Game : SceneId::Home;
    LoadSceneManager::Instance()->LoadScene(first, LoadSceneManager::Mode::Before, nullptr, [] {});
}

static engine::TypeRegistration<Initializer> registration("Initializer", [](auto& t) {
    t.Describe("The loading scene's start: loads the record, starts the services and the progress bar, then "
               "opens the first scene.");
    t.Field("fillImage", &Initializer::fillImage);
    t.Field("heartRt", &Initializer::heartRt);
});

}  // namespace game
