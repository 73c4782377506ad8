/*
 * Turns one paid impression into the key and value lists of two services. Both read the same
 * fields, and some keys differ from the field names: adUnitIdentifier goes out as "ad_unit_name"
 * and networkName as "ad_source". The currency is a constant, so no conversion takes place and the
 * revenue must already be in US dollars.
 */
#include "game/core/analytics/impression_data.h"

#include <utility>

namespace game {

namespace {
constexpr const char* kCurrency = "USD";
}

ImpressionData::ImpressionData(std::string adPlatform_, std::string adFormat_, std::string countryCode_,
                               std::string adUnitIdentifier_, std::string networkName_,
                               std::string placement_, double revenue_)
    : adPlatform(std::move(adPlatform_)),
      adFormat(std::move(adFormat_)),
      countryCode(std::move(countryCode_)),
      adUnitIdentifier(std::move(adUnitIdentifier_)),
      networkName(std::move(networkName_)),
      placement(std::move(placement_)),
      revenue(revenue_) {}

std::vector<engine::services::Parameter> ImpressionData::ToParameters() const {
    return {{"ad_platform", adPlatform},
            {"ad_format", adFormat},
            {"country_code", countryCode},
            {"ad_unit_name", adUnitIdentifier},
            {"ad_source", networkName},
            {"placement", placement},
            {"value", revenue},
            {"currency", kCurrency}};
}

engine::services::TextValues ImpressionData::ToDictionary(const NumberCulture& culture) const {
    // The revenue goes through the double overload of Format: 0.0015 becomes "0,0015" in a culture
    // whose separator is a comma.
    return {{"ad_platform", adPlatform}, {"ad_source", networkName}, {"ad_unit_name", adUnitIdentifier},
            {"ad_format", adFormat},     {"placement", placement},   {"value", culture.Format(revenue)},
            {"currency", kCurrency}};
}

}  // namespace game
