/*
 * Finds the screen point of an object named by path. Anything under a canvas already has its world
 * position in screen pixels, so it needs no camera; other objects are projected through the main
 * one. On failure the reason goes to error and out is left untouched.
 */
#include "engine/ui/object_screen_point.h"

#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

namespace engine {

bool ObjectScreenPoint(std::string_view path, Vec2& out, std::string& error) {
    Runtime* runtime = Runtime::TryCurrent();
    SceneObject* o = runtime ? runtime->GetWorld().FindObject(path) : nullptr;
    if (!o) {
        error = "there is no object '" + std::string(path) + "'";
        return false;
    }
    // UI elements are placed in screen pixels already: aim at the middle of their rectangle.
    if (RootCanvasOf(*o)) {
        Vec3 corners[4];
        if (const UIRect* r = o->GetComponent<UIRect>())
            r->WorldCorners(corners);
        else
            corners[0] = corners[2] = o->GetTransform().Position();
        // Opposite corners average to the middle: (100, 100) and (300, 200) give (200, 150).
        // Without a rectangle both hold the object's position, which comes out unchanged.
        out = ((corners[0] + corners[2]) * 0.5f).XY();
        return true;
    }
    Camera* camera = Camera::Main();
    if (!camera) {
        error = "there is no active camera to aim at '" + std::string(path) + "' through";
        return false;
    }
    out = camera->WorldToScreenPoint(o->GetTransform().Position()).XY();
    return true;
}

}  // namespace engine
