#pragma once
// The local services of the platform: ad mediation, app-open ads, analytics, remote
// configuration and attribution, run in the engine with real state, timing and storage.
//
// One ServicesSystem per engine, installed with the engine's standard systems. It reads its
// behaviour from content/services.json (an overlay --content folder's copy wins), keeps the
// events in <data-dir>/events.db, and at the start of every frame (the frame boundary) runs what
// has become due: ads that have loaded, notifications, main-thread continuations of tasks.
//
// It is also a draw layer and a pointer capture: the ads on screen, the mediation debugger and
// the consent dialog are drawn over everything (the UI included, as its system comes later), and
// a press on any of them is theirs, never the game's (AdOverlay). The engine's pause and resume
// reach the app-state notifier.
//
//   auto* services = engine::services::ServicesSystem::Current();
//   services->Mediation().LoadInterstitial(unit);
//
// Everything is called on the main thread, except where a service says otherwise (analytics
// events, remote configuration, tasks). Nothing the services do runs off the main thread except
// the plain continuations of tasks (ContinueWith), which run on the services' worker thread.

#include <filesystem>
#include <memory>

#include "engine/core/runtime.h"
#include "engine/input/pointer_capture.h"
#include "engine/render/draw_layer.h"
#include "engine/services/ad_overlay.h"
#include "engine/services/ad_screen.h"
#include "engine/services/analytics.h"
#include "engine/services/app_open.h"
#include "engine/services/attribution.h"
#include "engine/services/build_settings.h"
#include "engine/services/connection.h"
#include "engine/services/event_store.h"
#include "engine/services/mediation.h"
#include "engine/services/outbox.h"
#include "engine/services/scheduler.h"
#include "engine/services/sdk/platform_services.h"
#include "engine/services/settings.h"
#include "engine/services/task.h"

namespace engine::services {

class ServicesSystem final : public EngineSystem, public DrawLayer, public PointerCapture {
public:
    explicit ServicesSystem(Runtime& runtime);
    ~ServicesSystem() override;
    // The running engine's services, or null without an engine.
    static ServicesSystem* Current();

    // The services as the game reaches them, through their interfaces alone.
    PlatformServices& Platform() { return *platform_; }

    MediationService& Mediation() { return *mediation_; }
    AppOpenAdService& AppOpenAds() { return *appOpen_; }
    AppStateNotifier& AppState() { return *appState_; }
    AnalyticsService& Analytics() { return *analytics_; }
    RemoteConfigService& RemoteConfig() { return *remoteConfig_; }
    AttributionService& Attribution() { return *attribution_; }
    AdRevenueConnector& AdRevenue() { return *adRevenue_; }
    AdScreen& Screen() { return screen_; }
    // What the player sees of the ads and touches: drawing, the pointer, the script's acts.
    AdOverlay& Overlay() { return *overlay_; }
    EventStore& Events() { return events_; }
    // The events that wait for a connection, and the connection.
    Outbox& Unsent() { return outbox_; }
    const Connection& GetConnection() const { return connection_; }
    Scheduler& GetScheduler() { return scheduler_; }
    // Where task continuations run (the main-thread queue and the worker thread).
    const std::shared_ptr<Executors>& GetExecutors() const { return executors_; }

    const ServiceSettings& Settings() const { return settings_; }
    // Replaces the settings; draws of outcomes start again from their seeds.
    void UseSettings(ServiceSettings settings);
    // Reads the settings from a file (--services FILE). Problems go to the log; false when there
    // were errors (what could be read is used all the same).
    bool LoadSettings(const std::filesystem::path& file);

    // The frame boundary: time moves on, due work runs, main-thread continuations run.
    void BeforeUpdate() override;
    // The frame's events go to the writer.
    void Draw() override;
    void OnQuit() override;
    // Paused: the app went to the background; resumed: back to the foreground.
    void OnAppPause(bool paused) override { appState_->Feed(paused); }

    void DrawOver(Painter& painter) override { overlay_->Draw(painter); }
    bool TakesPress(Vec2 screenPoint) const override { return overlay_->TakesPress(screenPoint); }
    bool CoversScreen() const override { return overlay_->CoversScreen(); }
    void CapturedPress(Vec2 screenPoint) override { overlay_->Press(screenPoint); }
    void CapturedRelease(Vec2 screenPoint, bool canceled) override { overlay_->Release(screenPoint, canceled); }

private:
    void Shutdown();
    // The frame boundary's look at the connection; with one, the events that waited are sent.
    void FollowConnection();

    Runtime& runtime_;
    Clock& clock_;
    ServiceSettings settings_;
    std::shared_ptr<Executors> executors_ = std::make_shared<Executors>();
    Scheduler scheduler_;
    AdScreen screen_;
    EventStore events_;
    Outbox outbox_;
    Connection connection_;
    ServiceContext context_;
    std::unique_ptr<MediationService> mediation_;
    std::unique_ptr<AppOpenAdService> appOpen_;
    std::unique_ptr<AppStateNotifier> appState_;
    std::unique_ptr<AnalyticsService> analytics_;
    std::unique_ptr<RemoteConfigService> remoteConfig_;
    std::unique_ptr<AttributionService> attribution_;
    std::unique_ptr<AdRevenueConnector> adRevenue_;
    std::unique_ptr<AdOverlay> overlay_;
    std::unique_ptr<PlatformServices> platform_;
    bool shutDown_ = false;
    bool adSentAppToBackground_ = false;  // a full-screen ad that backgrounds the app is up
};

}  // namespace engine::services
