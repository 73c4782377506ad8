// The functions that start tweens (tween.h).
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/transform.h"
#include "engine/tween_system.h"

namespace engine {

namespace {

// The tween starters here all end in this call. With no current system it logs an error and hands
// back a default Tween, so none of them has to look for the system itself.
Tween Start(TweenSystem::Spec spec) {
    TweenSystem* s = TweenSystem::Current();
    if (!s) {
        log::Error("A tween was started without a running engine");
        return {};
    }
    return s->Start(std::move(spec));
}

// Covers the kinds whose goal fits in a Vec3; rotations to a quaternion and float tweens fill
// their own spec.
Tween StartOn(Object& target, TweenSystem::Kind kind, Vec3 to, float duration) {
    TweenSystem::Spec spec;
    spec.kind = kind;
    spec.target = &target;
    spec.hasTarget = true;
    spec.to = to;
    spec.duration = duration;
    return Start(std::move(spec));
}

}  // namespace

Tween TweenPosition(Transform& transform, Vec3 to, float duration) {
    return StartOn(transform, TweenSystem::Kind::Position, to, duration);
}

Tween TweenLocalPosition(Transform& transform, Vec3 to, float duration) {
    return StartOn(transform, TweenSystem::Kind::LocalPosition, to, duration);
}

Tween TweenRotation(Transform& transform, Quat to, float duration) {
    TweenSystem::Spec spec;
    spec.kind = TweenSystem::Kind::Rotation;
    spec.target = &transform;
    spec.hasTarget = true;
    // Normalized because a caller may pass a quaternion that is not of unit length, which would
    // not be a pure rotation.
    spec.toRotation = to.Normalized();
    spec.duration = duration;
    return Start(std::move(spec));
}

// Shortest goes through a quaternion, where a full turn equals no turn, so extra turns in the
// angles are lost. Other modes pass the angles on unchanged and so keep them.
Tween TweenRotation(Transform& transform, Vec3 eulerTo, float duration, RotateMode mode) {
    if (mode == RotateMode::Shortest) return TweenRotation(transform, Quat::Euler(eulerTo), duration);
    return StartOn(transform, TweenSystem::Kind::RotationEuler, eulerTo, duration);
}

Tween TweenLocalScale(Transform& transform, Vec3 to, float duration) {
    return StartOn(transform, TweenSystem::Kind::LocalScale, to, duration);
}

Tween TweenLocalScale(Transform& transform, float uniformTo, float duration) {
    return TweenLocalScale(transform, {uniformTo, uniformTo, uniformTo}, duration);
}

// The single number travels in x: a goal of 0.5 becomes {0.5, 0, 0}. TweenFloat packs its goal the
// same way.
Tween TweenAlpha(SpriteRenderer& renderer, float to, float duration) {
    return StartOn(renderer, TweenSystem::Kind::Alpha, {to, 0, 0}, duration);
}

Tween TweenFloat(Object* target, std::function<float()> get, std::function<void(float)> set, float to,
                 float duration) {
    TweenSystem::Spec spec;
    spec.kind = TweenSystem::Kind::Float;
    spec.target = target;
    // A null target is allowed, and the spec then says that the tween belongs to no object.
    spec.hasTarget = target != nullptr;
    spec.to = {to, 0, 0};
    spec.duration = duration;
    spec.get = std::move(get);
    spec.set = std::move(set);
    return Start(std::move(spec));
}

int StopTweensOf(const Object& target, bool complete) {
    TweenSystem* s = TweenSystem::Current();
    return s ? s->StopTweensOf(target, complete) : 0;
}

int StopAllTweens(bool complete) {
    TweenSystem* s = TweenSystem::Current();
    return s ? s->StopAll(complete) : 0;
}

// Without a system this answers OutQuad, and SetDefaultEase drops its value, so an ease set before
// a system exists is not remembered.
Ease DefaultEase() {
    TweenSystem* s = TweenSystem::Current();
    return s ? s->DefaultEase() : Ease::OutQuad;
}

void SetDefaultEase(Ease ease) {
    if (TweenSystem* s = TweenSystem::Current()) s->SetDefaultEase(ease);
}

}  // namespace engine
