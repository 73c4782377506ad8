/*
 * Answers 2D ray and point queries by mirroring enabled colliders into a Box2D world that is never
 * stepped here. Enabling a collider gives it a slot, and changes only mark that slot or raise a
 * transform's version. The next query rebuilds stale bodies from the convex world-space pieces
 * that WorldPieces returns, then asks Box2D and folds fixture hits into one result per collider.
 * The slot stored in the collider indexes entries_ and watch_ alike, so both lists must change
 * together.
 */
#include "engine/physics/physics2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/physics/physics2d_system.h"
#include "engine/physics/triangulate.h"

namespace engine {

namespace {
b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}
Vec2 FromB2(const b2Vec2& v) {
    return {v.x, v.y};
}

// Shoelace formula, with j trailing i by one vertex: a unit square sums to 2 and gives 1. Taking
// the absolute value makes the winding irrelevant.
float Area(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += p[j].x * p[i].y - p[i].x * p[j].y;
    return std::fabs(a) / 2;
}

// Box2D merges points closer than half its linear slop; a piece must survive that.
bool UsablePolygon(const std::vector<Vec2>& p) {
    if (p.size() < 3 || p.size() > b2_maxPolygonVertices) return false;
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = i + 1; j < p.size(); ++j)
            if (Vec2::Distance(p[i], p[j]) < b2_linearSlop) return false;
    // Points can be far enough apart and still lie almost on one line, so the distance test alone
    // does not rule out slivers.
    return Area(p) > b2_linearSlop * b2_linearSlop;
}

Vec2 WorldPoint(const Transform& t, Vec2 local) {
    return t.TransformPoint(Vec3(local)).XY();
}
}  // namespace

// ---- the system -----------------------------------------------------------------------------

Physics2DSystem::Physics2DSystem() : world_(std::make_unique<b2World>(b2Vec2(0, 0))) {}

Physics2DSystem::~Physics2DSystem() {
    // Colliders may outlive the system. Clearing their slots keeps their destructors from calling
    // Remove with an index into lists that are gone.
    for (Entry& e : entries_) e.collider->slot_ = -1;
}

Physics2DSystem* Physics2DSystem::Current() {
    Runtime* r = Runtime::TryCurrent();
    return r ? r->FindSystem<Physics2DSystem>() : nullptr;
}

void Physics2DSystem::Add(Collider2D& c) {
    if (c.slot_ >= 0) return;
    c.slot_ = static_cast<int32_t>(entries_.size());
    Entry e;
    e.collider = &c;
    entries_.push_back(e);
    // A new Watch starts with shapeChanged set, so the body is left null here and gets built by
    // the first query that needs it.
    Watch w;
    w.transform = &c.GetTransform();
    watch_.push_back(w);
    collidersChanged_ = true;
}

void Physics2DSystem::Remove(Collider2D& c) {
    if (c.slot_ < 0 || static_cast<size_t>(c.slot_) >= entries_.size()) return;
    auto slot = static_cast<size_t>(c.slot_);
    if (entries_[slot].body) world_->DestroyBody(entries_[slot].body);
    // The last entry fills the gap, which keeps the lists dense without shifting: removing slot 1
    // of 4 moves slot 3 into 1. The moved collider must learn its new slot, or its later calls
    // would reach the wrong entry.
    if (slot + 1 != entries_.size()) {
        entries_[slot] = entries_.back();
        watch_[slot] = watch_.back();
        entries_[slot].collider->slot_ = static_cast<int32_t>(slot);
    }
    entries_.pop_back();
    watch_.pop_back();
    c.slot_ = -1;
    collidersChanged_ = true;
}

bool Physics2DSystem::Stale(size_t slot) const {
    const Watch& w = watch_[slot];
    return w.shapeChanged || w.version != w.transform->Version();
}

// Replaces the whole body rather than moving it, because scale and shape changes alter the
// fixtures themselves. The body stays at the world origin with no rotation, as the pieces are
// already in world units. Even when no piece is usable the body exists, so Overlap can walk its
// empty fixture list.
void Physics2DSystem::Rebuild(size_t slot) {
    Entry& e = entries_[slot];
    if (e.body) world_->DestroyBody(e.body);
    e.body = nullptr;
    watch_[slot].version = watch_[slot].transform->Version();
    watch_[slot].shapeChanged = false;
    pieces_.clear();
    e.collider->WorldPieces(pieces_);
    b2BodyDef def;
    def.type = b2_staticBody;
    e.body = world_->CreateBody(&def);
    b2FixtureDef fixture;
    // Note reads this pointer back to get from a fixture to its collider.
    fixture.userData.pointer = reinterpret_cast<uintptr_t>(e.collider);
    int made = 0;
    for (const Collider2D::Piece& p : pieces_) {
        if (p.circle) {
            // Written as a negated comparison so that a NaN radius is rejected too.
            if (!(p.radius > 0) || !std::isfinite(p.radius)) continue;
            b2CircleShape circle;
            circle.m_p = ToB2(p.center);
            circle.m_radius = p.radius;
            fixture.shape = &circle;
            e.body->CreateFixture(&fixture);
        } else {
            if (!UsablePolygon(p.points)) continue;
            std::vector<b2Vec2> points(p.points.size());
            std::transform(p.points.begin(), p.points.end(), points.begin(), ToB2);
            b2PolygonShape polygon;
            // Set builds its own convex hull, so corners whose winding was flipped by a mirroring
            // scale are still accepted.
            polygon.Set(points.data(), static_cast<int32>(points.size()));
            fixture.shape = &polygon;
            e.body->CreateFixture(&fixture);
        }
        ++made;
    }
    if (made == 0)
        log::Warning("The collider of '" + e.collider->Owner().HierarchyPath() +
                     "' has no area at its size and scale and cannot be hit");
}

void Physics2DSystem::Sync() {
    // The change count covers all transforms, so a still scene costs one comparison, while any
    // movement leads to a check of every slot but a rebuild of only the stale ones.
    if (!collidersChanged_ && Transform::ChangeCount() == syncedChanges_) return;
    for (size_t slot = 0; slot < watch_.size(); ++slot)
        if (Stale(slot)) Rebuild(slot);
    syncedChanges_ = Transform::ChangeCount();
    collidersChanged_ = false;
}

void Physics2DSystem::ShapeChanged(const Collider2D& c) {
    // A collider that is off has no slot to mark. It loses nothing, since Add gives it a fresh
    // Watch that is already stale.
    if (c.slot_ >= 0) watch_[static_cast<size_t>(c.slot_)].shapeChanged = true;
    collidersChanged_ = true;
}

void Physics2DSystem::Note(b2Fixture* f, Vec2 point, Vec2 normal, float distance,
                           std::vector<RaycastHit2D>& out) {
    auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
    Entry& e = entries_[static_cast<size_t>(c->slot_)];
    // A matching stamp means this query has already recorded the collider through another fixture,
    // so only a nearer hit replaces it: triangles of one polygon hit at 5 and then 3 leave a
    // single hit at 3. The index in e.hit holds only while results are appended, so sorting must
    // wait until all hits are noted.
    if (e.stamp == stamp_) {
        RaycastHit2D& h = out[e.hit];
        if (distance < h.distance) h = {c, point, normal, distance};
        return;
    }
    e.stamp = stamp_;
    e.hit = out.size();
    out.push_back({c, point, normal, distance});
}

void Physics2DSystem::Raycast(Vec2 origin, Vec2 direction, float distance, std::vector<RaycastHit2D>& out) {
    out.clear();
    Sync();
    // A new stamp invalidates the hit indices of earlier queries without touching the entries.
    ++stamp_;
    float length = direction.Length();
    // A near-zero direction becomes a zero vector, which leaves only the containment test and
    // gives its hits a zero normal.
    Vec2 dir = length > 1e-6f ? direction / length : Vec2{};

    // Colliders that contain the origin.
    struct Contains final : b2QueryCallback {
        Physics2DSystem* self;
        b2Vec2 p;
        Vec2 normal;
        std::vector<RaycastHit2D>* out;
        bool ReportFixture(b2Fixture* f) override {
            // The box query compares bounding boxes only, so the exact point test decides. These
            // hits are noted at distance 0 before the ray runs, so a later hit on another piece of
            // the same collider cannot replace them.
            if (f->TestPoint(p)) self->Note(f, FromB2(p), normal, 0, *out);
            return true;
        }
    } contains;
    contains.self = this;
    contains.p = ToB2(origin);
    contains.normal = -dir;
    contains.out = &out;
    b2AABB box;
    box.lowerBound = ToB2(origin - Vec2{1e-4f, 1e-4f});
    box.upperBound = ToB2(origin + Vec2{1e-4f, 1e-4f});
    world_->QueryAABB(&contains, box);

    if (length > 1e-6f && distance > 0 && std::isfinite(distance)) {
        struct Along final : b2RayCastCallback {
            Physics2DSystem* self;
            float distance;
            std::vector<RaycastHit2D>* out;
            float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                                float fraction) override {
                // dir has unit length, so a fraction of 0.25 on a ray of 8 is a distance of 2.
                self->Note(f, FromB2(point), FromB2(normal), fraction * distance, *out);
                return 1;  // the whole ray: every collider along it
            }
        } along;
        along.self = this;
        along.distance = distance;
        along.out = &out;
        world_->RayCast(&along, ToB2(origin), ToB2(origin + dir * distance));
    }
    std::sort(out.begin(), out.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        // Box2D reports fixtures in no useful order; the id settles ties so that equal distances
        // sort the same way each time.
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->InstanceId() < b.collider->InstanceId();
    });
}

bool Physics2DSystem::Overlap(const Collider2D& c, Vec2 point) {
    if (c.slot_ < 0) return false;
    auto slot = static_cast<size_t>(c.slot_);
    // Refreshes just this collider instead of calling Sync. A never-built slot is stale, so the
    // body is non-null below, and collidersChanged_ stays as it was for the other slots.
    if (Stale(slot)) Rebuild(slot);
    for (b2Fixture* f = entries_[slot].body->GetFixtureList(); f; f = f->GetNext())
        if (f->TestPoint(ToB2(point))) return true;
    return false;
}

static StandardSystem physicsSystem(200, [](Runtime& r) { r.AddSystem(std::make_unique<Physics2DSystem>()); });

// ---- colliders ------------------------------------------------------------------------------

Collider2D::~Collider2D() {
    if (slot_ >= 0)
        if (Physics2DSystem* s = Physics2DSystem::Current()) s->Remove(*this);
}

void Collider2D::OnEnable() {
    if (Physics2DSystem* s = Physics2DSystem::Current()) s->Add(*this);
}

void Collider2D::OnDisable() {
    if (Physics2DSystem* s = Physics2DSystem::Current()) s->Remove(*this);
}

void Collider2D::MarkShapeChanged() {
    if (Physics2DSystem* s = Physics2DSystem::Current()) s->ShapeChanged(*this);
}

void Collider2D::SetOffset(Vec2 o) {
    offset = o;
    MarkShapeChanged();
}

bool Collider2D::OverlapPoint(Vec2 point) const {
    Physics2DSystem* s = Physics2DSystem::Current();
    return s && s->Overlap(*this, point);
}

void BoxCollider2D::SetSize(Vec2 s) {
    size = s;
    MarkShapeChanged();
}

void BoxCollider2D::WorldPieces(std::vector<Piece>& out) const {
    const Transform& t = GetTransform();
    Vec2 h = size * 0.5f;
    Piece p;
    p.points = {WorldPoint(t, offset + Vec2{-h.x, -h.y}), WorldPoint(t, offset + Vec2{h.x, -h.y}),
                WorldPoint(t, offset + Vec2{h.x, h.y}), WorldPoint(t, offset + Vec2{-h.x, h.y})};
    out.push_back(std::move(p));
}

void CircleCollider2D::SetRadius(float r) {
    radius = r;
    MarkShapeChanged();
}

void CircleCollider2D::WorldPieces(std::vector<Piece>& out) const {
    const Transform& t = GetTransform();
    Vec3 s = t.LossyScale();
    Piece p;
    p.circle = true;
    p.center = WorldPoint(t, offset);
    // Absolute values keep a mirrored object's radius positive: scale (2, -3) with radius 0.5
    // gives 1.5.
    p.radius = radius * std::max(std::fabs(s.x), std::fabs(s.y));
    out.push_back(std::move(p));
}

void PolygonCollider2D::SetPoints(std::vector<Vec2> p) {
    points = std::move(p);
    MarkShapeChanged();
}

void PolygonCollider2D::WorldPieces(std::vector<Piece>& out) const {
    const Transform& t = GetTransform();
    std::vector<Vec2> world(points.size());
    std::transform(points.begin(), points.end(), world.begin(),
                   [&](Vec2 p) { return WorldPoint(t, offset + p); });
    // Box2D polygons must be convex and have a limited vertex count, so the outline is cut into
    // triangles. Cutting follows the transform, and a mirroring scale does no harm because either
    // winding is accepted.
    for (const auto& tri : Triangulate(std::move(world))) {
        Piece p;
        p.points.assign(tri.begin(), tri.end());
        out.push_back(std::move(p));
    }
}

std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance) {
    std::vector<RaycastHit2D> out;
    RaycastAll(origin, direction, distance, out);
    return out;
}

void RaycastAll(Vec2 origin, Vec2 direction, float distance, std::vector<RaycastHit2D>& out) {
    // Clearing here as well means that without a current system the caller gets an empty list, not
    // the previous query's hits.
    out.clear();
    if (Physics2DSystem* s = Physics2DSystem::Current()) s->Raycast(origin, direction, distance, out);
}

static TypeRegistration<Collider2D> collider2DType("Collider2D", [](auto& t) {
    t.Describe("The base of the shapes that the pointer picks an item by: an item without one cannot be "
               "tapped or dragged.");
    t.Abstract();
    // Bound to the data member, not to SetOffset, so the setter's MarkShapeChanged call is not
    // part of this binding. The fields below are bound the same way.
    t.Field("offset", &Collider2D::offset);
});
static TypeRegistration<BoxCollider2D> boxCollider2DType("BoxCollider2D", [](auto& t) {
    t.Describe("A rectangle that the pointer picks its object by, in the object's local units.");
    t.template Base<Collider2D>();
    t.Field("size", &BoxCollider2D::size);
});
static TypeRegistration<CircleCollider2D> circleCollider2DType("CircleCollider2D", [](auto& t) {
    t.Describe("A circle that the pointer picks its object by, in the object's local units.");
    t.template Base<Collider2D>();
    t.Field("radius", &CircleCollider2D::radius);
});
static TypeRegistration<PolygonCollider2D> polygonCollider2DType("PolygonCollider2D", [](auto& t) {
    t.Describe("A polygon (convex or not) that the pointer picks its object by, in the object's local "
               "units.");
    t.template Base<Collider2D>();
    t.Field("points", &PolygonCollider2D::points);
});

}  // namespace engine
