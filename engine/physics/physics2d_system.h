#pragma once
// The Box2D world behind the 2D colliders. Each collider that is on has a static body whose
// fixtures are its pieces in world units; a query first rebuilds the bodies of colliders whose
// object moved (Transform::Version) or whose shape changed.

#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/physics/physics2d.h"

namespace engine {

class Transform;

class Physics2DSystem final : public EngineSystem {
  public:
    Physics2DSystem();
    ~Physics2DSystem() override;

    static Physics2DSystem* Current();

    void Add(Collider2D& c);
    void Remove(Collider2D& c);
    void Raycast(Vec2 origin, Vec2 direction, float distance, std::vector<RaycastHit2D>& out);
    bool Overlap(const Collider2D& c, Vec2 point);
    void ShapeChanged(const Collider2D& c);

  private:
    struct Entry {
        Collider2D* collider = nullptr;
        b2Body* body = nullptr;
        uint64_t stamp = 0;  // the query that last found it
        size_t hit = 0;      // its place in that query's results
    };
    // What a query checks of every collider, kept apart and small: it is read for all of them.
    struct Watch {
        const Transform* transform = nullptr;
        uint64_t version = 0;  // of the transform when the body was built
        bool shapeChanged = true;
    };
    void Sync();
    void Rebuild(size_t slot);
    bool Stale(size_t slot) const;
    // Adds (or improves) the hit of a fixture's collider.
    void Note(b2Fixture* f, Vec2 point, Vec2 normal, float distance, std::vector<RaycastHit2D>& out);

    std::unique_ptr<b2World> world_;
    std::vector<Entry> entries_;
    std::vector<Watch> watch_;               // by the same slot
    std::vector<Collider2D::Piece> pieces_;  // scratch for rebuilds
    uint64_t stamp_ = 0;
    // Nothing to look at when no transform has moved and no collider changed since the last sync.
    uint64_t syncedChanges_ = 0;
    bool collidersChanged_ = true;
};

}  // namespace engine
