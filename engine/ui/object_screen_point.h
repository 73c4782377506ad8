#pragma once
// Aiming at objects by name, as input scripts and tests do: where on the screen an object of the
// world (through the main camera) or a UI element (its rectangle) is.

#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {

// The screen point of a named object (World::FindObject path) seen through the main camera; for
// a UI element on a canvas, the middle of its rectangle. False with the reason in `error` when
// there is no such object or (for an object of the world) no main camera.
bool ObjectScreenPoint(std::string_view path, Vec2& out, std::string& error);

}  // namespace engine
