#pragma once
// The picture of a collectable item as the collect-item popup shows it.

#include <memory>

#include "engine/core/math.h"
#include "engine/render/sprite.h"

namespace game {

struct ItemConfig {
    std::shared_ptr<engine::Sprite> sprite;
    engine::Quat rotation;
};

}  // namespace game
