/*
 * Keeps one app-open ad loaded and shows it at launch or when the app returns to the foreground.
 * Initialize starts the SDK, whose callback makes the first load; OnAdLoaded stores the ad with an
 * expiry time, and the end of a show, closed or failed, starts the next load. The launch routine
 * and the app-state event both end in ShowAppOpenAd, which makes the last checks. The initialize
 * and load callbacks hold an engine::Ref and test it, because the SDK may answer after this
 * component is gone.
 */
#include "game/core/ads/admob_manager.h"

#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/runtime/engine.h"
#include "engine/services/build_settings.h"
#include "game/core/ads/max_manager.h"
#include "game/core/analytics/service_access.h"
#include "game/core/config_manager.h"
#include "game/core/data/game_data.h"
#include "game/core/game_manager.h"
#include "game/core/scene/load_scene_manager.h"

namespace game {

namespace es = engine::services;

namespace {

// OnAdLoaded sets the expiry and IsAppOpenAdAvailable tests it on this same clock, so the two
// values can be compared directly.
engine::DateTime LocalNow() {
    return engine::Engine::Current().GetDevice().LocalNow();
}

bool LeftTheLoadingScene() {
    return LoadSceneManager::Instance()->CurrentScene() != SceneId::Load;
}

}  // namespace

// The subscription exists before Initialize is called. A state change that early only writes to
// the log, since no ad is held yet.
void AdMobManager::OnCreate() {
    if (es::PlatformServices* s = ServicesFor("AdMobManager"))
        appStateChanged = s->appState.AppStateChanged().Subscribe(
            [this](es::AppState state) { OnAppStateChanged(state); });
}

void AdMobManager::OnDestroy() {
    appStateChanged.Cancel();
}

void AdMobManager::Initialize() {
    engine::log::Info("Initialize AdMob");
    if (es::PlatformServices* s = ServicesFor("AdMobManager")) {
        // Set before the SDK starts, so that ad events reach the handlers on the main thread,
        // where they change this component's state.
        s->appOpenAds.SetRaiseAdEventsOnMainThread(true);
        s->appOpenAds.Initialize([self = engine::Ref<AdMobManager>(this)](const es::InitializationStatus&) {
            engine::log::Info("AdMob initialized successfully");
            if (AdMobManager* m = self.Get()) m->LoadAppOpenAd();
        });
    }
    // Started without waiting for the SDK's answer: the routine itself waits until an ad is
    // available.
    StartRoutine(ShowAOAOnOpenRoutine());
}

void AdMobManager::LoadAppOpenAd() {
    engine::log::Info("Load app open ad");
    // The old ad and its subscriptions go before the new request, which keeps the held ads to one.
    if (appOpenAd) {
        appOpenAd->Destroy();
        appOpenAd.reset();
        adEvents.clear();
    }
    es::PlatformServices* s = ServicesFor("AdMobManager");
    if (!s) return;
    s->appOpenAds.Load(es::BuildSettings::Get().appOpenAdUnitId, es::AdRequest{},
                         [self = engine::Ref<AdMobManager>(this)](std::shared_ptr<es::AppOpenAd> ad,
                                                                  const std::optional<es::AdError>& error) {
                             if (AdMobManager* m = self.Get()) m->OnAdLoaded(std::move(ad), error);
                         });
}

void AdMobManager::OnAdLoaded(std::shared_ptr<es::AppOpenAd> ad, const std::optional<es::AdError>& error) {
    // Either sign of failure is enough, and the error may be missing, hence the fallback text. The
    // fields stay as they were.
    if (!ad || error) {
        engine::log::Error("App open ad failed to load an ad with error: " +
                           (error ? error->ToString() : std::string("no ad came")));
        return;
    }
    engine::log::Info("App open ad loaded with response: " + ad->GetResponseInfo().ToString());
    // ValidSeconds is 14400, so an ad loaded at 10:00 counts as usable until 14:00.
    expireTime = LocalNow().AddSeconds(ValidSeconds);
    appOpenAd = std::move(ad);
    // The member is passed because the parameter is empty after the move.
    RegisterEventHandlers(appOpenAd);
}

void AdMobManager::RegisterEventHandlers(const std::shared_ptr<es::AppOpenAd>& ad) {
    adEvents.clear();
    adEvents.push_back(ad->paid.Subscribe([](const es::AdValue& value) {
        engine::log::Info("App open ad paid " + std::to_string(value.value) + " " + value.currencyCode + ".");
    }));
    adEvents.push_back(
        ad->impressionRecorded.Subscribe([] { engine::log::Info("App open ad recorded an impression."); }));
    adEvents.push_back(ad->clicked.Subscribe([] { engine::log::Info("App open ad was clicked."); }));
    adEvents.push_back(ad->fullScreenContentOpened.Subscribe(
        [] { engine::log::Info("App open ad full screen content opened."); }));
    // Closing and failing are the two events that act; the others only log. Both load a new ad for
    // the next return to the foreground.
    adEvents.push_back(ad->fullScreenContentClosed.Subscribe([this] {
        engine::log::Info("App open ad full screen content closed.");
        LoadAppOpenAd();
    }));
    adEvents.push_back(ad->fullScreenContentFailed.Subscribe([this](const es::AdError& error) {
        engine::log::Error("App open ad failed to open full screen content with error: " + error.ToString());
        LoadAppOpenAd();
    }));
}

bool AdMobManager::IsAppOpenAdAvailable() const {
    // The comparison is strict: at the exact moment of expiry the ad is no longer available.
    return appOpenAd && appOpenAd->CanShowAd() && LocalNow().unixMicros < expireTime.unixMicros;
}

void AdMobManager::OnAppStateChanged(es::AppState state) {
    engine::log::Info(std::string("App state changed to: ") + es::AppStateName(state));
    if (state == es::AppState::Foreground && IsAppOpenAdAvailable() &&
        ConfigManager::Instance()->IsAOAOnSwitch)
        ShowAppOpenAd();
}

void AdMobManager::ShowAppOpenAd() {
    if (!GameManager::Instance()->IsEnableAds) return;
    // Keeps an app-open ad from being laid over a full-screen ad of the mediation.
    if (MaxManager::Instance()->IsShowingAds()) return;
    if (!appOpenAd || !appOpenAd->CanShowAd()) {
        engine::log::Error("App open ad is not ready yet.");
        return;
    }
    engine::log::Info("Show app open ad");
    appOpenAd->Show();
}

void AdMobManager::ShowAOAOnOpen() {
    StartRoutine(ShowAOAOnOpenRoutine());
}

engine::Routine AdMobManager::ShowAOAOnOpenRoutine() {
    // A new player sees no app-open ad at launch.
    const GameData* data = GameData::Instance();
    // Indices count from zero: chapter 0 with level 0 stops here, while chapter 0 with level 1, or
    // chapter 1 with level 0, goes on. Missing game data also stops the routine.
    if (!data || (data->CurrentChapterIndex == 0 && data->CurrentLevelIndex == 0)) co_return;
    co_await engine::WaitUntil([this] { return IsAppOpenAdAvailable(); });
    // An ad that comes after the launch waits for the next return to the foreground.
    if (LeftTheLoadingScene()) co_return;
    // An ad that is ready early is held back until the loading scene has gone.
    co_await engine::WaitUntil(LeftTheLoadingScene);
    ShowAppOpenAd();
}

static engine::TypeRegistration<AdMobManager> registration("AdMobManager", [](auto& t) {
    t.Describe("The app-open ads (on the core object): one on the way out of the loading scene and each time "
               "the app comes back.");
    t.Op("Initialize", &AdMobManager::Initialize);
    t.Op("ShowAOAOnOpen", &AdMobManager::ShowAOAOnOpen);
});

}  // namespace game
