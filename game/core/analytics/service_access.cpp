/*
 * Looks the platform services up in the running engine on every call and stores nothing, so each
 * caller must test the result for null.
 */
#include "game/core/analytics/service_access.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace game {

engine::services::PlatformServices* ServicesFor(const char* caller) {
    engine::Runtime* run = engine::Runtime::TryCurrent();
    engine::services::PlatformServices* services = run ? run->Find<engine::services::PlatformServices>() : nullptr;
    if (!services) engine::log::Error(std::string(caller) + ": the services are not running");
    return services;
}

}  // namespace game
