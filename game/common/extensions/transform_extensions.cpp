/*
 * Each single-axis setter here reads the whole vector from the transform, replaces one coordinate
 * through With and writes the whole vector back, so it always goes through the transform's own
 * setters. The world scale is reached by measuring what the parents contribute and dividing it
 * out. The two child-destroying functions differ in when the child list changes, which decides how
 * each may loop.
 */
#include "game/common/extensions/transform_extensions.h"

#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace game::TransformExtensions {

namespace {

enum class Axis { X, Y, Z };

// `v` is a copy, so the caller's vector stays untouched. The conditional yields the chosen member
// itself, not its value, which is what lets it be assigned to.
engine::Vec3 With(engine::Vec3 v, Axis axis, float value) {
    (axis == Axis::X ? v.x : axis == Axis::Y ? v.y : v.z) = value;
    return v;
}

}  // namespace

void ChangePositionX(engine::Transform& transform, float x) {
    transform.SetPosition(With(transform.Position(), Axis::X, x));
}
void ChangePositionY(engine::Transform& transform, float y) {
    transform.SetPosition(With(transform.Position(), Axis::Y, y));
}
void ChangePositionZ(engine::Transform& transform, float z) {
    transform.SetPosition(With(transform.Position(), Axis::Z, z));
}

void ChangeLocalPositionX(engine::Transform& transform, float x) {
    transform.SetLocalPosition(With(transform.LocalPosition(), Axis::X, x));
}
void ChangeLocalPositionY(engine::Transform& transform, float y) {
    transform.SetLocalPosition(With(transform.LocalPosition(), Axis::Y, y));
}
void ChangeLocalPositionZ(engine::Transform& transform, float z) {
    transform.SetLocalPosition(With(transform.LocalPosition(), Axis::Z, z));
}

void ChangeRotationX(engine::Transform& transform, float x) {
    transform.SetEulerAngles(With(transform.EulerAngles(), Axis::X, x));
}
void ChangeRotationY(engine::Transform& transform, float y) {
    transform.SetEulerAngles(With(transform.EulerAngles(), Axis::Y, y));
}
void ChangeRotationZ(engine::Transform& transform, float z) {
    transform.SetEulerAngles(With(transform.EulerAngles(), Axis::Z, z));
}

void ChangeScaleX(engine::Transform& transform, float x) {
    transform.SetLocalScale(With(transform.LocalScale(), Axis::X, x));
}
void ChangeScaleY(engine::Transform& transform, float y) {
    transform.SetLocalScale(With(transform.LocalScale(), Axis::Y, y));
}
void ChangeScaleZ(engine::Transform& transform, float z) {
    transform.SetLocalScale(With(transform.LocalScale(), Axis::Z, z));
}

// With the local scale at one, the world scale read back is the parents' share alone, so the reset
// must come before LossyScale is read. Under parents of scale 2, a wanted 3 gives a local scale of
// 3 / 2 = 1.5.
void ChangeGlobalScale(engine::Transform& transform, engine::Vec3 scale) {
    transform.SetLocalScale(engine::Vec3::One());
    engine::Vec3 parents = transform.LossyScale();
    transform.SetLocalScale({scale.x / parents.x, scale.y / parents.y, scale.z / parents.z});
}

// Counting up by index works because destruction waits for the end of the frame: the list keeps
// its length and order during the loop.
void DestroyChildren(engine::Transform& parent) {
    for (size_t i = 0; i < parent.ChildCount(); ++i) engine::Destroy(&parent.GetChild(i)->Owner());
}

void DestroyChildrenImmediate(engine::Transform& parent) {
    // Each destruction takes its child out of the list: the children are gathered first, and
    // one that an earlier child's destruction took with it is skipped.
    std::vector<engine::Ref<engine::SceneObject>> children;
    children.reserve(parent.ChildCount());
    for (size_t i = 0; i < parent.ChildCount(); ++i) children.emplace_back(&parent.GetChild(i)->Owner());
    for (const auto& child : children)
        if (engine::SceneObject* o = child.Get()) engine::DestroyImmediate(o);
}

}  // namespace game::TransformExtensions
