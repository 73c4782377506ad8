#pragma once
// 2D picking: box, circle and polygon colliders on scene objects, and ray casts that return
// every collider hit. Colliders follow their object's world position, rotation and scale; a
// collider is off while it is disabled or its object is inactive. Nothing is computed until a
// query asks: the shapes of colliders whose object moved are brought up to date then.
//
// Offsets, sizes, radii and points are in the object's local units (scaled with the object).

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Physics2DSystem;

class Collider2D : public Component {
  public:
    ~Collider2D() override;

    Vec2 offset;

    Vec2 Offset() const { return offset; }
    void SetOffset(Vec2 o);
    // Whether the world point lies inside the collider (false while it is off).
    bool OverlapPoint(Vec2 point) const;

    void OnEnable() override;
    void OnDisable() override;

    // Call after changing a shape field directly (the setters do it).
    void MarkShapeChanged();

    // The collider's outline in world units, as convex pieces; the system builds shapes from them.
    struct Piece {
        bool circle = false;
        Vec2 center;
        float radius = 0;
        std::vector<Vec2> points;  // a convex polygon, counter-clockwise
    };
    virtual void WorldPieces(std::vector<Piece>& out) const = 0;

  private:
    friend class Physics2DSystem;
    int32_t slot_ = -1;  // index in the system's list while on
};

class BoxCollider2D : public Collider2D {
  public:
    Vec2 size{1, 1};
    Vec2 Size() const { return size; }
    void SetSize(Vec2 s);
    void WorldPieces(std::vector<Piece>& out) const override;
};

class CircleCollider2D : public Collider2D {
  public:
    float radius = 0.5f;
    float Radius() const { return radius; }
    void SetRadius(float r);
    // The circle takes the larger of the object's x and y scale.
    void WorldPieces(std::vector<Piece>& out) const override;
};

// A simple polygon (convex or not; its points in either winding order).
class PolygonCollider2D : public Collider2D {
  public:
    std::vector<Vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    const std::vector<Vec2>& Points() const { return points; }
    void SetPoints(std::vector<Vec2> p);
    void WorldPieces(std::vector<Piece>& out) const override;
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point;   // where the ray enters the collider (the origin when it starts inside)
    Vec2 normal;  // the surface normal there (against the ray when it starts inside)
    float distance = 0;
};

// Every collider along the ray from `origin` in `direction` over `distance` world units, nearest
// first; colliders that contain the origin come first at distance 0. Hits at the same distance
// come in the order the colliders were made (older first). A zero direction returns every
// collider that contains the origin.
std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance);
// The same into `out` (cleared first), for callers that keep the list.
void RaycastAll(Vec2 origin, Vec2 direction, float distance, std::vector<RaycastHit2D>& out);

}  // namespace engine
