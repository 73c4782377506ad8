#pragma once
// game/core/analytics: analytics and the remote configuration (this manager), the attribution
// events and ad-revenue reports (AppsflyerEventRegister), the paid impression both are told of
// (ImpressionData), and how the managers reach the outside services (service_access.h).
//
// The game's gateway to analytics and remote configuration. Analytics starts with a dependency
// check whose continuation runs on the services' worker thread: it only sets the ready flag and
// starts the one remote fetch of the run. Until then, events with parameters wait in a queue
// (sent oldest first once ready) and parameterless events and user properties are dropped.
// Development runs and development builds send no analytics at all; the remote configuration
// still runs there, and copies "interstitial_capping" into ConfigManager.InterstitialCapping.
//
// Level positions count from 0; the events count chapters and levels from 1.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "engine/device/device.h"
#include "engine/services/sdk/analytics_sdk.h"
#include "engine/services/task.h"
#include "game/common/singleton/singleton_component.h"
#include "game/core/analytics/impression_data.h"

namespace game {

struct CachedFirebaseEvent {
    CachedFirebaseEvent(std::string name_, std::vector<engine::services::Parameter> parameters_)
        : name(std::move(name_)), parameters(std::move(parameters_)) {}
    std::string name;
    std::vector<engine::services::Parameter> parameters;
};

class FirebaseManager : public SingletonComponent<FirebaseManager> {
  public:
    void Initialize();
    bool IsReady() const { return shared->ready.load(std::memory_order_acquire); }
    // Whether analytics traffic is off for the whole run: a development run or build.
    static bool IsAnalyticsSilenced();

    void LogEvent(const std::string& name, std::vector<engine::services::Parameter> parameters);
    void LogEvent(const std::string& name);
    void LogCachedEvent(CachedFirebaseEvent& cachedEvent);
    void SetUserProperty(const std::string& property, const std::string& value);
    // The events waiting for analytics to be ready, oldest first.
    const std::deque<CachedFirebaseEvent>& CachedEvents() const { return cachedFirebaseEvents; }

    // Starts the fetch and returns its task; FetchComplete follows on the main thread.
    engine::services::Task<> FetchDataAsync();
    void FetchComplete(const engine::services::Task<>& fetchTask);
    int32_t GetInt(const std::string& key) const;
    bool GetBool(const std::string& key) const;
    void ApplyRemoteConfigData();

    // The game's analytics events.
    void level_start(int32_t chapter, int32_t level);
    void level_complete(int32_t chapter, int32_t level, int32_t timeplayed);
    void level_fail(int32_t chapter, int32_t level, int32_t failcount);
    void level_checkpoint(int32_t chapter, int32_t level);
    void ads_reward_offer(const std::string& placement);
    void ads_reward_click(const std::string& placement);
    void ads_reward_show(const std::string& placement);
    void ads_reward_complete(const std::string& placement);
    void ads_reward_fail(const std::string& placement, const std::string& error);
    void ad_inter_load();
    void ad_inter_show();
    void ad_inter_click();
    void ad_inter_fail(const std::string& error);
    void LogAdRevenuePaid(const ImpressionData& data);

  private:
    // What the dependency check's continuation shares with the manager: it runs on the worker
    // thread and may outlive the manager.
    struct Shared {
        std::atomic<bool> ready{false};    // set once, never cleared
        std::atomic<bool> checked{false};  // the continuation has run
        std::mutex mutex;                  // the two below
        engine::services::Task<> fetch;    // the one fetch of the run, once started
        std::string failure;               // why the dependencies could not be resolved
    };
    // Starts the fetch; safe on the worker thread, where the manager is never touched.
    static engine::services::Task<> StartFetch(engine::services::RemoteConfigSdk& remote, Shared& state);
    engine::Routine LogCachedEventsRoutine();
    engine::Routine DependencyCheckRoutine(engine::services::AnalyticsSdk* analytics,
                                           engine::services::RemoteConfigSdk* remote);
    // The main-thread continuations of the fetch and of the activation.
    engine::Routine FetchCompleteRoutine(engine::services::Task<> fetchTask);
    engine::Routine ActivationRoutine(engine::DateTime fetchTime);

    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    engine::services::Task<engine::services::DependencyStatus> dependencyCheck;
    engine::services::Task<bool> activation;
    std::deque<CachedFirebaseEvent> cachedFirebaseEvents;
};

}  // namespace game
