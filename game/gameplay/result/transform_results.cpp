/*
 * Starts linear tweens that move, turn or scale a transform. Each Happen gets its transform
 * through Subject, and a missing one leads to an error line and no tween. The tweens run on after
 * Happen returns, so results with short intervals overlap.
 */
#include "game/gameplay/result/transform_results.h"

#include "engine/core/log.h"
#include "engine/tween/tween.h"

namespace game {

namespace {

// The transform a result works on, or null with an error line.
engine::Transform* Subject(const engine::Ref<engine::Transform>& t, const char* result) {
    // The caller passes its type name because an empty reference has nothing to identify it by;
    // the null returned then tells the caller to start nothing.
    if (!t) engine::log::Error(std::string("The result ") + result + " has no transform to work on");
    return t.Get();
}

}  // namespace

void MoveToTargetResult::Happen() {
    engine::Transform* m = Subject(moving, "MoveToTargetResult");
    engine::Transform* to = Subject(target, "MoveToTargetResult");
    // Checked after both lookups, so that a result lacking both transforms logs an error for each.
    if (!m || !to) return;
    // The target's position is read once, here: a target that moves during the tween is not
    // followed.
    engine::TweenPosition(*m, to->Position(), duration).SetEase(engine::Ease::Linear);
}

// The end point is fixed in content, so only the moved transform can be missing.
void MoveTransform::Happen() {
    if (engine::Transform* t = Subject(transform, "MoveTransform"))
        engine::TweenPosition(*t, destination, duration).SetEase(engine::Ease::Linear);
}

void Rotate::Happen() {
    // The mode matters for large angles: 720 degrees about z is the same orientation as 0, so a
    // shortest turn would not move the object at all.
    if (engine::Transform* t = Subject(transform, "Rotate"))
        engine::TweenRotation(*t, endValue, duration, engine::RotateMode::Euler)
            .SetEase(engine::Ease::Linear);
}

// The scale is relative to the parent, unlike the world position and world angles of the results
// above.
void Scale::Happen() {
    if (engine::Transform* t = Subject(transform, "Scale"))
        engine::TweenLocalScale(*t, endScale, duration).SetEase(engine::Ease::Linear);
}

static engine::TypeRegistration<MoveToTargetResult> moveToTarget("MoveToTargetResult", [](auto& t) {
    t.Describe("A result that moves an object to where another object is when it happens.");
    t.template Base<Result>();
    t.Field("duration", &MoveToTargetResult::duration);
    t.Field("moving", &MoveToTargetResult::moving);
    t.Field("target", &MoveToTargetResult::target);
});

static engine::TypeRegistration<MoveTransform> moveTransform("MoveTransform", [](auto& t) {
    t.Describe("A result that moves an object to a fixed world position.");
    t.template Base<Result>();
    t.Field("duration", &MoveTransform::duration);
    t.Field("destination", &MoveTransform::destination);
    t.Field("transform", &MoveTransform::transform);
});

static engine::TypeRegistration<Rotate> rotate("Rotate", [](auto& t) {
    t.Describe("A result that turns an object to world angles in degrees (720 about z turns it twice).");
    t.template Base<Result>();
    t.Field("duration", &Rotate::duration);
    t.Field("endValue", &Rotate::endValue);
    t.Field("transform", &Rotate::transform);
});

static engine::TypeRegistration<Scale> scale("Scale", [](auto& t) {
    t.Describe("A result that scales an object to a local scale.");
    t.template Base<Result>();
    t.Field("duration", &Scale::duration);
    t.Field("endScale", &Scale::endScale);
    t.Field("transform", &Scale::transform);
});

}  // namespace game
