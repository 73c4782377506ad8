#pragma once
// Placement of a scene object: local position, rotation and scale relative to the parent, and
// the children in sibling order (which is also their drawing order in the UI).

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Transform : public Component {
public:
    Transform() = default;
    ~Transform() override;

    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q);
    Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);

    Vec3 Position() const;
    void SetPosition(Vec3 world);
    Quat Rotation() const;
    void SetRotation(Quat world);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    // World scale, ignoring rotation skew.
    Vec3 LossyScale() const;

    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const { return LocalToWorld().Inverse(); }
    Vec3 TransformPoint(Vec3 local) const { return LocalToWorld().MultiplyPoint(local); }
    Vec3 InverseTransformPoint(Vec3 world) const { return WorldToLocal().MultiplyPoint(world); }

    Transform* Parent() const { return parent_; }
    // Moves this object under `parent` (null: to the root of its scene). With worldPositionStays the
    // world placement is kept, otherwise the local one.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too
    Transform& Root();

    size_t ChildCount() const { return children_.size(); }
    Transform* GetChild(size_t index) const;  // null when out of range
    // Direct child by name, or a '/'-separated path of names below this transform.
    Transform* Find(std::string_view path) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }

    // Bumped whenever this transform or one of its parents moves; lets caches skip work.
    uint64_t Version() const;
    // Counts every change of any transform's placement: a cache that saw the same count knows
    // that nothing has moved since, without looking at each transform.
    static uint64_t ChangeCount();

private:
    friend class SceneObject;
    friend class World;
    friend class ContentBuilder;
    void MarkDirty();

    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    mutable Mat4 world_;
    mutable bool dirty_ = true;
    mutable uint64_t version_ = 1;
};

}  // namespace engine
