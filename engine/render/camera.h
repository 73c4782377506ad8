#pragma once
// The orthographic camera. It looks along its local +z axis; the visible height in world units
// is twice its size and the visible width follows the screen's aspect ratio.
//
// Screen points are pixels with the origin at the bottom-left corner and y up; their z is the
// distance in front of the camera (world units along its view axis).

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
};

class Camera : public Component {
  public:
    float orthographicSize = 5;  // half the visible height, in world units
    float nearClip = 0.3f;
    float farClip = 1000;
    Color background = Color::Black();

    float OrthographicSize() const { return orthographicSize; }
    void SetOrthographicSize(float size) { orthographicSize = size; }
    float NearClipPlane() const { return nearClip; }

    // The first active and enabled camera of the loaded scenes (then of the objects kept
    // across scene loads), or null.
    static Camera* Main();

    // Screen width over height.
    static float Aspect();
    // Width and height of the visible area in world units.
    Vec2 ViewSize() const;

    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // The ray from the near plane through the screen point, along the view axis.
    Ray ScreenPointToRay(Vec3 screen) const;
};

}  // namespace engine
