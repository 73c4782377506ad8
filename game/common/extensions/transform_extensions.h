#pragma once
// Single-axis setters of a transform: one coordinate changes, the others keep their values.

#include "engine/core/transform.h"

namespace game::TransformExtensions {

// Position relative to the parent.
void ChangeLocalPositionX(engine::Transform& transform, float x);
void ChangeLocalPositionY(engine::Transform& transform, float y);

}  // namespace game::TransformExtensions
