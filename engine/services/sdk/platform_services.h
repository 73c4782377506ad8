#pragma once
// The outside services as the game reaches them: one interface per SDK. The composition root
// (engine/runtime) decides which implementation a run gets and provides this bundle by its type:
//
//   if (auto* sdks = engine::Runtime::Current().Find<engine::services::PlatformServices>())
//       sdks->mediation.LoadInterstitial(unit);
//
// Nothing of an implementation's own controls (settings, outcomes, drawn test ads) is here.

#include "engine/services/sdk/analytics_sdk.h"
#include "engine/services/sdk/app_open_sdk.h"
#include "engine/services/sdk/attribution_sdk.h"
#include "engine/services/sdk/mediation_sdk.h"

namespace engine::services {

struct PlatformServices {
    MediationSdk& mediation;
    AppOpenAdSdk& appOpenAds;
    AppStateSdk& appState;
    AnalyticsSdk& analytics;
    RemoteConfigSdk& remoteConfig;
    AttributionSdk& attribution;
    AdRevenueSdk& adRevenue;
};

}  // namespace engine::services
