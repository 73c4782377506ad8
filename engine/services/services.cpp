#include "engine/services/services.h"

#include "engine/device.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/services/build_settings.h"

namespace engine::services {

namespace {

// After the network watch (520): the services' boundary runs once input and the device are read.
StandardSystem install(530, [](Engine& e) { e.AddSystem(std::make_unique<ServicesSystem>(e)); });

std::filesystem::path EventsFile(const Engine& e) {
    const auto& dir = e.Settings().dataDir;
    return dir.empty() ? std::filesystem::path() : dir / "events.db";
}

}  // namespace

ServicesSystem::ServicesSystem(Engine& engine)
    : engine_(engine),
      scheduler_(engine.GetClock()),
      screen_(scheduler_),
      events_(EventsFile(engine)),
      context_{scheduler_, screen_, events_, engine.GetDevice(), executors_, settings_} {
    if (auto file = engine.GetResources().Locate("services.json")) settings_ = LoadServiceSettings(*file, "services.json");
    for (const auto& [value, label] : BuildSettings::Get().Secrets()) events_.AddSecret(value, label);
    for (const auto& problem : BuildSettings::Get().Problems()) log::Error("Build settings: " + problem);
    mediation_ = std::make_unique<MediationService>(context_);
    appOpen_ = std::make_unique<AppOpenAdService>(context_);
    appState_ = std::make_unique<AppStateNotifier>(context_);
    analytics_ = std::make_unique<AnalyticsService>(context_);
    remoteConfig_ = std::make_unique<RemoteConfigService>(context_);
    attribution_ = std::make_unique<AttributionService>(context_);
    adRevenue_ = std::make_unique<AdRevenueConnector>(context_);
}

ServicesSystem::~ServicesSystem() { Shutdown(); }

ServicesSystem* ServicesSystem::Current() {
    Engine* e = Engine::TryCurrent();
    return e ? e->FindSystem<ServicesSystem>() : nullptr;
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
    scheduler_.RunDue();
    executors_->mainThread.RunPosted();
}

void ServicesSystem::Draw() { events_.EndFrame(); }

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
    events_.Flush();
}

}  // namespace engine::services
