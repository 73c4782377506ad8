#pragma once
// The platform's service clients as the game's managers reach them.

#include "engine/services/services.h"

namespace game {

// The running engine's services, or null with the error "<caller>: the services are not running"
// (only a program without an engine has none).
engine::services::ServicesSystem* ServicesFor(const char* caller);

}  // namespace game
