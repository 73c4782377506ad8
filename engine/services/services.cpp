#include "engine/services/services.h"

#include <utility>

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/services/build_settings.h"
#include "engine/store/kv_store.h"

namespace engine::services {

namespace {

std::filesystem::path DataFile(const Runtime& r, const char* name) {
    const auto& dir = r.Facts().dataDir;
    return dir.empty() ? std::filesystem::path() : dir / name;
}

}  // namespace

ServicesSystem::ServicesSystem(Runtime& runtime)
    : runtime_(runtime),
      clock_(runtime.GetClock()),
      scheduler_(runtime.GetClock()),
      screen_(scheduler_),
      events_(DataFile(runtime, kEventsFileName)),
      outbox_(events_, DataFile(runtime, kUnsentEventsFileName)),
      context_{scheduler_, screen_, events_, outbox_, connection_, runtime.Get<Device>(),
               runtime.Find<KeyValueStore>(), executors_, settings_} {
    if (auto file = runtime.Get<Resources>().Locate(kSettingsFile)) settings_ = LoadServiceSettings(*file, kSettingsFile);
    for (const auto& [value, label] : BuildSettings::Get().Secrets()) events_.AddSecret(value, label);
    for (const auto& problem : BuildSettings::Get().Problems()) log::Error("Build settings: " + problem);
    mediation_ = std::make_unique<MediationService>(context_);
    appOpen_ = std::make_unique<AppOpenAdService>(context_);
    appState_ = std::make_unique<AppStateNotifier>(context_);
    analytics_ = std::make_unique<AnalyticsService>(context_);
    remoteConfig_ = std::make_unique<RemoteConfigService>(context_);
    attribution_ = std::make_unique<AttributionService>(context_);
    adRevenue_ = std::make_unique<AdRevenueConnector>(context_);
    overlay_ = std::make_unique<AdOverlay>(screen_, *mediation_, runtime.Get<Device>());
    // An ad that backgrounds the app brings it back as it goes, so that the resume comes before
    // the ad's close, as on a phone.
    screen_.SetClosingHook([this](const FullScreenAd&) {
        if (std::exchange(adSentAppToBackground_, false)) runtime_.SendAppPause(false);
    });
    platform_.reset(new PlatformServices{*mediation_, *appOpen_, *appState_, *analytics_, *remoteConfig_,
                                         *attribution_, *adRevenue_});
}

ServicesSystem::~ServicesSystem() { Shutdown(); }

ServicesSystem* ServicesSystem::Current() {
    Runtime* r = Runtime::TryCurrent();
    return r ? r->FindSystem<ServicesSystem>() : nullptr;
}

void ServicesSystem::UseSettings(ServiceSettings settings) {
    settings_ = std::move(settings);
    mediation_->ResetDraws();
    appOpen_->ResetDraws();
    remoteConfig_->ResetDraws();
}

bool ServicesSystem::LoadSettings(const std::filesystem::path& file) {
    ReadContext ctx(file.string());
    ServiceSettings s = ReadServiceSettings(file, ctx);
    for (const auto& p : ctx.Problems()) log::Write(p.level, p.ToString());
    UseSettings(std::move(s));
    return !ctx.HasErrors();
}

void ServicesSystem::BeforeUpdate() {
    screen_.Advance();
    // The ad put up during the last frame sends the app to the background now, between frames' work.
    if (auto ad = screen_.FullScreen(); ad && ad->backgroundsApp && !adSentAppToBackground_) {
        adSentAppToBackground_ = true;
        runtime_.SendAppPause(true);
    }
    FollowConnection();
    scheduler_.RunDue();
    // On a fixed time step (headless runs, tests) frames are not tied to the wall clock: what
    // became due is answered before the frame goes on, so every run gives the same order.
    if (clock_.GetMode() == Clock::Mode::FixedStep &&
        !executors_->worker.WaitUntilIdle(std::chrono::seconds(5)))
        log::Warning("The services' worker thread is still busy after 5 s; the frame goes on");
    executors_->mainThread.RunPosted();
}

void ServicesSystem::FollowConnection() {
    connection_.Update(runtime_.Get<Device>(), settings_.network, scheduler_.Now());
    outbox_.SetOnline(connection_.Online());
}

void ServicesSystem::Draw() {
    outbox_.Keep();
    events_.EndFrame();
}

void ServicesSystem::OnQuit() {
    attribution_->ReportHeld();
    adRevenue_->ReportHeld();
    Shutdown();
}

void ServicesSystem::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    // The worker ends first, so that no continuation runs while the services go.
    executors_->worker.Stop();
    outbox_.Keep();
    if (size_t waiting = outbox_.Waiting())
        log::Info("Services: " + std::to_string(waiting) + " events wait for a connection; a later run sends them");
    events_.Flush();
}

}  // namespace engine::services
