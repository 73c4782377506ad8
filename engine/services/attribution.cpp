/*
 * Passes attribution events and ad-revenue reports to the outbox, holding them in memory until
 * their sender has started. The two classes work alike but start independently: attribution needs
 * an InitSdk with a valid key and app id before StartSdk, while the revenue connector needs only
 * Start. Starting sends what was held, oldest first, and later calls go straight to the outbox.
 * ReportHeld warns about whatever is left.
 */
#include "engine/services/attribution.h"

#include "engine/core/log.h"
#include "engine/services/build_settings.h"
#include "engine/services/event_store.h"
#include "engine/services/outbox.h"
#include "engine/services/scheduler.h"

namespace engine::services {

namespace {

nlohmann::ordered_json ToJson(const TextValues& values) {
    // Starting from an explicit object makes empty values come out as {} rather than null.
    auto json = nlohmann::ordered_json::object();
    for (const auto& [k, v] : values) json[k] = v;
    return json;
}

}  // namespace

void AttributionService::InitSdk(const std::string& devKey, const std::string& appId) {
    if (!ctx_.scheduler.RequireMainThread("attribution InitSdk")) return;
    // Both values are registered before their form is checked, so a mistyped key is also kept out
    // of the events database.
    ctx_.events.AddSecret(devKey, "attribution developer key");
    ctx_.events.AddSecret(appId, "attribution app id");
    bool keyOk = IsAttributionDevKey(devKey), appOk = IsAttributionAppId(appId);
    if (!keyOk) log::Error("Attribution: the developer key is not 22 letters or digits; the SDK does not start");
    if (!appOk) log::Error("Attribution: the app id is not a package name; the SDK does not start");
    // The latest call decides: a bad pair after a good one blocks a start that has not happened
    // yet, but does not stop a started SDK.
    initialized_ = keyOk && appOk;
}

void AttributionService::StartSdk() {
    if (!ctx_.scheduler.RequireMainThread("attribution StartSdk") || started_) return;
    // A refused start leaves the held events in place, so a later InitSdk and StartSdk can still
    // send them.
    if (!initialized_) {
        log::Error("Attribution: StartSdk before InitSdk with a valid developer key and app id; the SDK does not start");
        return;
    }
    started_ = true;
    for (auto& [name, values] : held_) ctx_.outbox.Send("attribution", std::move(name), ToJson(values));
    // The names were moved out above; clearing drops those emptied entries and brings ReportHeld's
    // count to zero.
    held_.clear();
}

void AttributionService::SendEvent(const std::string& name, const TextValues& values) {
    if (!ctx_.scheduler.RequireMainThread("attribution SendEvent")) return;
    if (name.empty()) {
        log::Warning("Attribution: an event without a name is dropped");
        return;
    }
    if (!started_) held_.emplace_back(name, values);
    else ctx_.outbox.Send("attribution", name, ToJson(values));
}

void AttributionService::ReportHeld() const {
    if (!held_.empty())
        log::Warning("Attribution: " + std::to_string(held_.size()) + " events were never sent: the SDK was not started");
}

const char* MediationNetworkName(MediationNetwork network) {
    return network == MediationNetwork::EngineMediation ? "EngineMediation" : "Custom";
}

void AdRevenueConnector::Start() {
    if (!ctx_.scheduler.RequireMainThread("ad-revenue Start") || started_) return;
    started_ = true;
    for (auto& report : held_) ctx_.outbox.Send("ad-revenue", "ad_revenue", std::move(report));
    held_.clear();
}

void AdRevenueConnector::LogAdRevenue(const std::string& monetizationNetwork, MediationNetwork mediationNetwork,
                                      double revenue, const std::string& currency, const TextValues& additional) {
    if (!ctx_.scheduler.RequireMainThread("LogAdRevenue")) return;
    // The report is built in full before the choice below, so a held one carries the values from
    // the time of the call and Start only has to send it.
    nlohmann::ordered_json report = {{"monetizationNetwork", monetizationNetwork},
                                     {"mediationNetwork", MediationNetworkName(mediationNetwork)},
                                     {"revenue", revenue},
                                     {"currency", currency},
                                     {"additional", ToJson(additional)}};
    if (!started_) held_.push_back(std::move(report));
    else ctx_.outbox.Send("ad-revenue", "ad_revenue", std::move(report));
}

void AdRevenueConnector::ReportHeld() const {
    if (!held_.empty())
        log::Warning("Ad revenue: " + std::to_string(held_.size()) +
                     " reports were never sent: the connector was not started");
}

}  // namespace engine::services
