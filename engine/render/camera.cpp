/*
 * Finds the camera in use and converts points between screen pixels and the world. Both directions
 * go through camera space, using the device's screen size and ViewSize, and must stay exact
 * inverses of each other. Only the transform's position and rotation take part, not its scale.
 */
#include "engine/render/camera.h"

#include "engine/core/reflect.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/device/device.h"

namespace engine {

namespace {
Vec2 ScreenSize() {
    const Device& d = Runtime::Current().Get<Device>();
    return {static_cast<float>(d.ScreenWidth()), static_cast<float>(d.ScreenHeight())};
}
}  // namespace

// Gives null when no runtime exists, whereas the size and conversion methods go through
// Runtime::Current.
Camera* Camera::Main() {
    Runtime* r = Runtime::TryCurrent();
    if (!r) return nullptr;
    Camera* found = nullptr;
    r->GetWorld().ForEachObject([&](SceneObject& o) {
        if (!o.ActiveInHierarchy()) return true;
        // Without GetComponents: this runs every frame, and a list would be made each time.
        for (const auto& component : o.Components())
            if (auto* c = dynamic_cast<Camera*>(component.get()); c && c->Enabled()) {
                found = c;
                return false;
            }
        return true;
    });
    return found;
}

float Camera::Aspect() {
    Vec2 s = ScreenSize();
    return s.y > 0 ? s.x / s.y : 1.0f;
}

Vec2 Camera::ViewSize() const {
    return {2 * orthographicSize * Aspect(), 2 * orthographicSize};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec2 size = ScreenSize();
    Vec2 view = ViewSize();
    // Pixels become a fraction from the centre, then world units: on 1920 x 1080 with size 5 the
    // view is about 17.8 x 10, so x = 1920 gives 0.5 * 17.8 = 8.9. A screen without width or
    // height gives the centre instead of a division by zero.
    Vec3 local{(size.x > 0 ? screen.x / size.x - 0.5f : 0) * view.x,
               (size.y > 0 ? screen.y / size.y - 0.5f : 0) * view.y, screen.z};
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec2 size = ScreenSize();
    Vec2 view = ViewSize();
    const Transform& t = GetTransform();
    // Undoes ScreenToWorldPoint in reverse order: the position comes off first, then the rotation.
    Vec3 local = t.Rotation().Inverse() * (world - t.Position());
    return {(view.x != 0 ? local.x / view.x + 0.5f : 0.5f) * size.x,
            (view.y != 0 ? local.y / view.y + 0.5f : 0.5f) * size.y, local.z};
}

Ray Camera::ScreenPointToRay(Vec3 screen) const {
    // The near plane's distance replaces the z passed in, which has no effect here.
    return {ScreenToWorldPoint({screen.x, screen.y, nearClip}),
            (GetTransform().Rotation() * Vec3{0, 0, 1}).Normalized()};
}

static TypeRegistration<Camera> cameraType("Camera", [](auto& t) {
    t.Describe("The orthographic camera that shows the world: the visible height is twice its size.");
    t.Field("orthographicSize", &Camera::orthographicSize);
    t.Field("nearClip", &Camera::nearClip);
    t.Field("farClip", &Camera::farClip);
    t.Field("background", &Camera::background);
    t.Op("SetOrthographicSize", &Camera::SetOrthographicSize);
});

}  // namespace engine
