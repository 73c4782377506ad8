#pragma once
// Pointer helpers of the test harness: press, move and release the primary pointer at screen
// points (pixels, origin bottom-left) or at world points seen through the main camera, and tap
// or drag named objects. Press, Move and Release queue the event and step one frame; Tap and
// Drag play the whole gesture (see engine/input/input.h).

#include <string>

#include "engine/core/math.h"
#include "engine/testing/testing.h"

namespace engine::testing {

void Press(Harness& h, Vec2 screen);
void Move(Harness& h, Vec2 screen);
void Release(Harness& h, Vec2 screen);
void Tap(Harness& h, Vec2 screen);
void Drag(Harness& h, Vec2 fromScreen, Vec2 toScreen, double seconds);

// The screen point of a world point through the main camera (the origin without a camera).
Vec2 ScreenPointOf(Vec3 world);
void PressWorld(Harness& h, Vec3 world);
void MoveWorld(Harness& h, Vec3 world);
void ReleaseWorld(Harness& h, Vec3 world);
void TapWorld(Harness& h, Vec3 world);

// Taps a named object (World::FindObject path); false, with an error line, when it cannot.
bool TapObject(Harness& h, const std::string& path);
bool DragObject(Harness& h, const std::string& path, const std::string& toPath, double seconds);

}  // namespace engine::testing
