#pragma once
// The attribution service and its ad-revenue connector.
//
//   AttributionService& af = services.Attribution();
//   af.InitSdk(BuildSettings::Get().attributionDevKey, BuildSettings::Get().attributionAppId);
//   af.StartSdk();
//   af.SendEvent("af_level_achieved_0_0", {});
//   services.AdRevenue().Start();
//   services.AdRevenue().LogAdRevenue("network", MediationNetwork::EngineMediation, 0.0015, "USD", values);
//
// Both are fire-and-forget. Events sent before the SDK (or the connector) has started are held
// and sent, in order, when it starts; whatever is still held when the app quits is reported.
// Every event that is sent goes to the events database. Calls are made on the main thread.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/sdk/attribution_sdk.h"
#include "engine/services/service_context.h"

namespace engine::services {

class AttributionService final : public AttributionSdk {
public:
    explicit AttributionService(ServiceContext& context) : ctx_(context) {}

    // The developer key (22 letters or digits) and the app id (a package name).
    void InitSdk(const std::string& devKey, const std::string& appId) override;
    void StartSdk() override;
    bool IsStarted() const { return started_; }
    void SendEvent(const std::string& name, const TextValues& values) override;
    // Writes a warning when events are still held (the app quits).
    void ReportHeld() const;

private:
    ServiceContext& ctx_;
    bool initialized_ = false;
    bool started_ = false;
    std::vector<std::pair<std::string, TextValues>> held_;
};

class AdRevenueConnector final : public AdRevenueSdk {
public:
    explicit AdRevenueConnector(ServiceContext& context) : ctx_(context) {}

    void Start() override;
    bool IsStarted() const { return started_; }
    void LogAdRevenue(const std::string& monetizationNetwork, MediationNetwork mediationNetwork, double revenue,
                      const std::string& currency, const TextValues& additional) override;
    void ReportHeld() const;

private:
    ServiceContext& ctx_;
    bool started_ = false;
    std::vector<nlohmann::ordered_json> held_;
};

}  // namespace engine::services
