#pragma once
// The outside services as the game's managers reach them: through their interfaces alone, in the
// implementation that the composition root chose for the run (engine/runtime).

#include "engine/services/sdk/platform_services.h"

namespace game {

// The running engine's services, or null with the error "<caller>: the services are not running"
// (only a program without an engine has none).
engine::services::PlatformServices* ServicesFor(const char* caller);

}  // namespace game
