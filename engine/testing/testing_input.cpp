/*
 * Drives the harness with pointer gestures aimed at pixels, world points or named objects. World
 * points and object paths are first turned into a screen point, then handed to the screen-point
 * functions. Single events go through Queue; whole gestures go to the input module together with a
 * callback that steps the harness.
 */
#include "engine/testing/testing_input.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/object_screen_point.h"

namespace engine::testing {

namespace {
// The returned function refers to the harness, so it must not outlive it.
std::function<bool()> Stepper(Harness& h) {
    return [&h] {
        h.Step();
        return true;
    };
}

// A press or release is preceded by a move to the same point, and both are pushed before the one
// Step.
void Queue(Harness& h, InputEvent::Kind kind, Vec2 at) {
    input::Push({InputEvent::Kind::PointerMove, at});
    if (kind != InputEvent::Kind::PointerMove) input::Push({kind, at});
    h.Step();
}

bool Aim(const std::string& path, Vec2& out) {
    std::string error;
    if (ObjectScreenPoint(path, out, error)) return true;
    log::Error(error);
    return false;
}
}  // namespace

void Press(Harness& h, Vec2 screen) {
    Queue(h, InputEvent::Kind::PointerDown, screen);
}
void Move(Harness& h, Vec2 screen) {
    Queue(h, InputEvent::Kind::PointerMove, screen);
}
void Release(Harness& h, Vec2 screen) {
    Queue(h, InputEvent::Kind::PointerUp, screen);
}
void Tap(Harness& h, Vec2 screen) {
    input::PlayTap(screen, Stepper(h));
}
void Drag(Harness& h, Vec2 fromScreen, Vec2 toScreen, double seconds) {
    input::PlayDrag(fromScreen, toScreen, seconds, Stepper(h));
}

Vec2 ScreenPointOf(Vec3 world) {
    Camera* c = Camera::Main();
    return c ? c->WorldToScreenPoint(world).XY() : Vec2{};
}

void PressWorld(Harness& h, Vec3 world) {
    Press(h, ScreenPointOf(world));
}
void MoveWorld(Harness& h, Vec3 world) {
    Move(h, ScreenPointOf(world));
}
void ReleaseWorld(Harness& h, Vec3 world) {
    Release(h, ScreenPointOf(world));
}
void TapWorld(Harness& h, Vec3 world) {
    Tap(h, ScreenPointOf(world));
}

bool TapObject(Harness& h, const std::string& path) {
    Vec2 at;
    if (!Aim(path, at)) return false;
    Tap(h, at);
    return true;
}

bool DragObject(Harness& h, const std::string& path, const std::string& toPath, double seconds) {
    Vec2 from, to;
    // Both paths are resolved before anything is played, so an unresolved second path sends no
    // input.
    if (!Aim(path, from) || !Aim(toPath, to)) return false;
    Drag(h, from, to, seconds);
    return true;
}

}  // namespace engine::testing
