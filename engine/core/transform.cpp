/*
 * Stores placement relative to the parent and works out world values on demand. Each placement
 * setter ends in MarkDirty, which flags the whole subtree, and LocalToWorld rebuilds a flagged
 * matrix the next time it is read. Children are owned by their parent's list and root objects by
 * their scene's list, so SetParent and SetSiblingIndex move ownership between or within those
 * lists.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

Transform::~Transform() = default;

namespace {
uint64_t g_changes = 0;  // see ChangeCount(); only ever grows
}

uint64_t Transform::ChangeCount() { return g_changes; }

void Transform::MarkDirty() {
    ++g_changes;
    dirty_ = true;
    ++version_;
    // Goes down even into children that are already dirty, because their versions must rise with
    // each change. Moving a parent with three leaf children therefore adds 4 to the global count.
    for (auto& c : children_) c->GetTransform().MarkDirty();
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(Quat q) {
    localRotation_ = q.Normalized();
    MarkDirty();
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkDirty();
}

const Mat4& Transform::LocalToWorld() const {
    if (dirty_) {
        Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
        // The parent brings its own matrix up to date first, so a read deep in the tree refreshes
        // the dirty ancestors on the way.
        world_ = parent_ ? parent_->LocalToWorld() * local : local;
        dirty_ = false;
    }
    return world_;
}

uint64_t Transform::Version() const { return version_; }

Vec3 Transform::Position() const {
    const Mat4& m = LocalToWorld();
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

void Transform::SetPosition(Vec3 world) {
    // The local position is the world point seen through the inverse of the parent's matrix; a
    // root's local and world positions are the same.
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

// Combined from the quaternions and not taken out of the matrix, so scale has no part in it.
Quat Transform::Rotation() const { return parent_ ? (parent_->Rotation() * localRotation_).Normalized() : localRotation_; }

void Transform::SetRotation(Quat world) {
    SetLocalRotation(parent_ ? parent_->Rotation().Inverse() * world : world);
}

Vec3 Transform::LossyScale() const {
    Vec3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_) s = Vec3::Scale(s, p->localScale_);
    return s;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(size_t index) const {
    return index < children_.size() ? &children_[index]->GetTransform() : nullptr;
}

// An empty path gives this transform itself. At each level the first child with the name is taken,
// with no return to a later sibling of the same name if the rest of the path fails.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Skips empty names, so "/a//b/" finds the same transform as "a/b".
        if (name.empty()) continue;
        const Transform* next = nullptr;
        for (const auto& c : t->children_)
            if (c->Name() == name) {
                next = &c->GetTransform();
                break;
            }
        if (!next) return nullptr;
        t = next;
    }
    return const_cast<Transform*>(t);
}

int Transform::SiblingIndex() const {
    const auto* list = parent_ ? &parent_->children_ : nullptr;
    if (!list) {
        Scene* s = Owner().GetScene();
        // A root without a scene has no sibling list to search and reports 0.
        if (!s) return 0;
        const auto& roots = s->Roots();
        for (size_t i = 0; i < roots.size(); ++i)
            if (roots[i].get() == &Owner()) return static_cast<int>(i);
        return 0;
    }
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == &Owner()) return static_cast<int>(i);
    return 0;
}

// Changes only the order in the list; Version() and ChangeCount() stay as they are, since no
// placement changes.
void Transform::SetSiblingIndex(int index) {
    std::vector<std::unique_ptr<SceneObject>>* list = nullptr;
    if (parent_) {
        list = &parent_->children_;
    } else if (Scene* s = Owner().GetScene()) {
        list = const_cast<std::vector<std::unique_ptr<SceneObject>>*>(&s->Roots());
    }
    if (!list || list->empty()) return;
    int n = static_cast<int>(list->size());
    index = std::clamp(index, 0, n - 1);
    int from = SiblingIndex();
    if (from == index) return;
    auto item = std::move((*list)[from]);
    // The index is the final position, counted after the removal: moving A from 0 to 2 in A B C D
    // leaves B C D, then gives B C A D.
    list->erase(list->begin() + from);
    list->insert(list->begin() + index, std::move(item));
}

// The large index is clamped to the last position in the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf is also true for the transform itself, so this refuses both self-parenting and a
    // cycle.
    if (parent && parent->IsChildOf(this)) {
        log::Error("Cannot put '" + Owner().Name() + "' under its own child '" + parent->Owner().Name() + "'");
        return;
    }
    if (Owner().IsPrototype() != (parent ? parent->Owner().IsPrototype() : Owner().IsPrototype())) {
        log::Error("Cannot mix content definitions and live objects in one hierarchy");
        return;
    }
    // World values and scene must be read before parent_ changes, because all of them are found
    // through the old parent chain.
    Vec3 worldPos = Position();
    Quat worldRot = Rotation();
    Vec3 worldScale = LossyScale();
    Scene* scene = Owner().GetScene();

    std::unique_ptr<SceneObject> self;
    if (parent_) {
        auto& list = parent_->children_;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &Owner(); });
        // self owns the object between the two lists; erasing the entry without this move would
        // destroy the object, and this transform with it.
        self = std::move(*it);
        list.erase(it);
    } else if (scene) {
        auto& roots = scene->roots_;
        auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == &Owner(); });
        self = std::move(*it);
        roots.erase(it);
    } else {
        log::Error("Cannot re-parent the root of a content definition");
        return;
    }

    parent_ = parent;
    if (parent) {
        // Only roots carry a scene; a child finds its own through its root.
        Owner().scene_ = nullptr;
        parent->children_.push_back(std::move(self));
    } else {
        if (!scene) scene = World::Current().ActiveScene();
        Owner().scene_ = scene;
        scene->roots_.push_back(std::move(self));
    }

    if (worldPositionStays) {
        Vec3 parentScale = parent ? parent->LossyScale() : Vec3::One();
        // A parent scale of 0 on an axis gives a local scale of 0 instead of a division by zero;
        // otherwise world scale 6 under parent scale 2 gives 3.
        auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        localScale_ = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                       safeDiv(worldScale.z, parentScale.z)};
        localRotation_ = parent ? (parent->Rotation().Inverse() * worldRot).Normalized() : worldRot;
        localPosition_ = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
    }
    // Needed even when the local values are kept, since the new parent changes the world matrix of
    // the whole subtree.
    MarkDirty();
    // The new ancestors may differ in active state, so the world is told once the object is in its
    // new list.
    if (!Owner().IsPrototype()) World::Current().OnActiveChanged(Owner());
}

}  // namespace engine
