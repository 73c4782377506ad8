#pragma once
// One paid ad impression, as it is reported to analytics ("ad_impression") and to the ad-revenue
// report of attribution. The two forms differ on purpose: the analytics parameters carry the
// country code and the revenue as a number, the attribution values no country code and the
// revenue as text in the device's culture.

#include <string>
#include <vector>

#include "engine/services/sdk/analytics_sdk.h"
#include "engine/services/sdk/attribution_sdk.h"
#include "game/core/analytics/number_culture.h"

namespace game {

struct ImpressionData {
    std::string adPlatform;
    std::string adFormat;
    std::string countryCode;
    std::string adUnitIdentifier;
    std::string networkName;
    std::string placement;
    double revenue = 0;  // US dollars

    ImpressionData() = default;
    ImpressionData(std::string adPlatform, std::string adFormat, std::string countryCode,
                   std::string adUnitIdentifier, std::string networkName, std::string placement,
                   double revenue);

    // "ad_platform", "ad_format", "country_code", "ad_unit_name", "ad_source", "placement",
    // "value" (a number), "currency" = "USD".
    std::vector<engine::services::Parameter> ToParameters() const;
    // "ad_platform", "ad_source", "ad_unit_name", "ad_format", "placement", "value" (text in the
    // culture's way), "currency" = "USD".
    engine::services::TextValues ToDictionary(const NumberCulture& culture = NumberCulture::Current()) const;
};

}  // namespace game
