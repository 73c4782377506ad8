/*
 * Looks the current services up at each call and names the caller in the error, leaving the null
 * check to the caller.
 */
#include "game/core/analytics/service_access.h"

#include <string>

#include "engine/core/log.h"

namespace game {

engine::services::ServicesSystem* ServicesFor(const char* caller) {
    engine::services::ServicesSystem* services = engine::services::ServicesSystem::Current();
    if (!services) engine::log::Error(std::string(caller) + ": the services are not running");
    return services;
}

}  // namespace game
