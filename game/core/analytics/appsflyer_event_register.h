#pragma once
// The attribution events of the game: one class-level operation per event, each handing its name
// and text values to the attribution service at once (no queue, no readiness check, and sent in
// development runs and builds too). Level positions count from 0.

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/services/sdk/attribution_sdk.h"

namespace game {

class AppsflyerEventRegister : public engine::Component {
  public:
    // Start-up: the attribution SDK with the build's developer key and app id (events sent
    // before are held and go out then), and its ad-revenue connector.
    static void StartSdk();
    static void StartAdRevenueConnector();

    // "af_level_achieved_<chapter>_<level>", no values: the furthest level reached was passed.
    static void af_level_achieved(int32_t chapter, int32_t level);
    static void af_interstitial_ad_eligible();    // "af_inters_ad_eligible"
    static void af_interstitial_ad_api_called();  // "af_inters_api_called"
    static void af_interstitial_ad_displayed();   // "af_inters_displayed"
    static void af_rewarded_ad_eligible();        // "af_rewarded_ad_eligible"
    static void af_rewarded_ad_api_called();      // "af_rewarded_api_called"
    static void af_rewarded_ad_displayed();       // "af_rewarded_displayed"
    static void af_rewarded_ad_completed();       // "af_rewarded_ad_completed"
    // "af_Purchase_abi": the revenue in single precision times 0.63, written with '.' whatever the
    // device's culture.
    static void af_purchase_abi(double af_revenue, const std::string& af_currency, int32_t af_quantity,
                                const std::string& af_content_id);
    static void af_session_start(const std::string& count);  // "session_start_<count>"
    static void af_tutorial_completed(const std::string& tutId, bool isComplete);
    static void af_level_achieved(const std::string& level, int32_t score);

  private:
    static void Send(const std::string& name, const engine::services::TextValues& values = {});
};

}  // namespace game
