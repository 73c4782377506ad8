#pragma once
// The game's scenes; a scene's name in content is exactly its value name ("Home").

#include <cstdint>

namespace game {

enum class SceneId : int32_t { None = -1, Load = 0, Home = 1, Game = 2 };

}  // namespace game
