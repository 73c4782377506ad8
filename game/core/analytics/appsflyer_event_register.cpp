/*
 * Turns game events into a name plus text values and passes them to the attribution service
 * through Send. The class keeps no state of its own: each call looks the services up again, and
 * does nothing when the lookup gives none. Numbers and flags become text here, before they are
 * handed over.
 */
#include "game/core/analytics/appsflyer_event_register.h"

#include "engine/core/reflect.h"
#include "engine/services/build_settings.h"
#include "game/core/analytics/number_culture.h"
#include "game/core/analytics/service_access.h"

namespace game {

namespace es = engine::services;

void AppsflyerEventRegister::StartSdk() {
    if (es::PlatformServices* s = ServicesFor("AppsflyerEventRegister")) {
        const es::BuildSettings& build = es::BuildSettings::Get();
        // The key and the app id have to be in place before the SDK is started on the next line.
        s->attribution.InitSdk(build.attributionDevKey, build.attributionAppId);
        s->attribution.StartSdk();
    }
}

void AppsflyerEventRegister::StartAdRevenueConnector() {
    if (es::PlatformServices* s = ServicesFor("AppsflyerEventRegister")) s->adRevenue.Start();
}

void AppsflyerEventRegister::Send(const std::string& name, const es::TextValues& values) {
    if (es::PlatformServices* s = ServicesFor("AppsflyerEventRegister"))
        s->attribution.SendEvent(name, values);
}

void AppsflyerEventRegister::af_level_achieved(int32_t chapter, int32_t level) {
    // The position is part of the event name and stays zero-based: chapter 0, level 4 sends
    // "af_level_achieved_0_4".
    Send("af_level_achieved_" + std::to_string(chapter) + "_" + std::to_string(level));
}

void AppsflyerEventRegister::af_interstitial_ad_eligible() {
    Send("af_inters_ad_eligible");
}
void AppsflyerEventRegister::af_interstitial_ad_api_called() {
    Send("af_inters_api_called");
}
void AppsflyerEventRegister::af_interstitial_ad_displayed() {
    Send("af_inters_displayed");
}
void AppsflyerEventRegister::af_rewarded_ad_eligible() {
    Send("af_rewarded_ad_eligible");
}
void AppsflyerEventRegister::af_rewarded_ad_api_called() {
    Send("af_rewarded_api_called");
}
void AppsflyerEventRegister::af_rewarded_ad_displayed() {
    Send("af_rewarded_displayed");
}
void AppsflyerEventRegister::af_rewarded_ad_completed() {
    Send("af_rewarded_ad_completed");
}

void AppsflyerEventRegister::af_purchase_abi(double af_revenue, const std::string& af_currency,
                                             int32_t af_quantity, const std::string& af_content_id) {
    // The amount is narrowed to float before it is scaled, so 10.0 is reported as about 6.3 and
    // large sums keep only single precision.
    float revenue = static_cast<float>(af_revenue) * 0.63f;
    // The invariant culture keeps the decimal separator the same on every device; a comma from the
    // device's locale would change the text that is sent.
    Send("af_Purchase_abi", {{"af_revenue", NumberCulture::Invariant().Format(revenue)},
                             {"af_currency", af_currency},
                             {"af_quantity", std::to_string(af_quantity)},
                             {"af_content_id", af_content_id}});
}

void AppsflyerEventRegister::af_session_start(const std::string& count) {
    Send("session_start_" + count);
}

void AppsflyerEventRegister::af_tutorial_completed(const std::string& tutId, bool isComplete) {
    // The flag travels as the capitalised words "True" and "False", not as 1 and 0.
    Send("af_tutorial_completion",
         {{"af_success", isComplete ? "True" : "False"}, {"af_tutorial_id", tutId}});
}

// This overload is picked when the level is text. It sends one fixed event name with the level and
// score as values, while the two-integer overload puts the position into the name.
void AppsflyerEventRegister::af_level_achieved(const std::string& level, int32_t score) {
    Send("af_level_achieved", {{"af_level", level}, {"af_score", std::to_string(score)}});
}

static engine::TypeRegistration<AppsflyerEventRegister> registration("AppsflyerEventRegister", [](auto& t) {
    t.Describe("Sends the game's attribution events (on the core object).");
});

}  // namespace game
