#pragma once
// The attribution SDK and its ad-revenue connector as the game uses them: exactly the calls the
// game makes (both are fire-and-forget). The local services (engine/services/attribution.h)
// implement them; a phone build implements them over the real SDK (docs/android.md). Calls are
// made on the main thread.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine::services {

// Text values in the order they were added.
using TextValues = std::vector<std::pair<std::string, std::string>>;

class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;
    // The developer key and the app id (a package name).
    virtual void InitSdk(const std::string& devKey, const std::string& appId) = 0;
    virtual void StartSdk() = 0;
    virtual void SendEvent(const std::string& name, const TextValues& values) = 0;
};

// The kinds of mediation that the connector knows.
enum class MediationNetwork : int32_t { Custom, EngineMediation };
// "Custom", "EngineMediation".
const char* MediationNetworkName(MediationNetwork network);

class AdRevenueSdk {
public:
    virtual ~AdRevenueSdk() = default;
    virtual void Start() = 0;
    virtual void LogAdRevenue(const std::string& monetizationNetwork, MediationNetwork mediationNetwork,
                              double revenue, const std::string& currency, const TextValues& additional) = 0;
};

}  // namespace engine::services
