// The functions that start tweens (tween.h).
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/tween/tween_system.h"

namespace engine {

namespace {

// Shared entry for the starters below. With no current tween system it logs an error and returns a
// default-constructed Tween, so a starter gives its caller a handle either way.
Tween Start(TweenSystem::Request request) {
    TweenSystem* s = TweenSystem::Current();
    if (!s) {
        log::Error("A tween was started without a running engine");
        return {};
    }
    return s->Start(std::move(request));
}

// Fills a request for the kinds whose end value fits in a Vec3. It sets hasTarget along with
// target, because the system's TargetGone test reads both to tell a lost target from one that was
// not given.
Tween StartOn(Object& target, TweenSystem::Kind kind, Vec3 to, float duration) {
    TweenSystem::Request request;
    request.kind = kind;
    request.target = &target;
    request.hasTarget = true;
    request.to = to;
    request.duration = duration;
    return Start(std::move(request));
}

}  // namespace

Tween TweenPosition(Transform& transform, Vec3 to, float duration) {
    return StartOn(transform, TweenSystem::Kind::Position, to, duration);
}

Tween TweenLocalPosition(Transform& transform, Vec3 to, float duration) {
    return StartOn(transform, TweenSystem::Kind::LocalPosition, to, duration);
}

Tween TweenRotation(Transform& transform, Quat to, float duration) {
    TweenSystem::Request request;
    request.kind = TweenSystem::Kind::Rotation;
    request.target = &transform;
    request.hasTarget = true;
    // The end rotation is normalised here, so callers may pass a quaternion of another length.
    request.toRotation = to.Normalized();
    request.duration = duration;
    return Start(std::move(request));
}

Tween TweenRotation(Transform& transform, Vec3 eulerTo, float duration, RotateMode mode) {
    // Shortest turns the angles into a quaternion, which drops whole turns: 370 degrees ends as
    // 10. Other modes keep the angles themselves as the end value.
    if (mode == RotateMode::Shortest) return TweenRotation(transform, Quat::Euler(eulerTo), duration);
    return StartOn(transform, TweenSystem::Kind::RotationEuler, eulerTo, duration);
}

Tween TweenLocalScale(Transform& transform, Vec3 to, float duration) {
    return StartOn(transform, TweenSystem::Kind::LocalScale, to, duration);
}

Tween TweenLocalScale(Transform& transform, float uniformTo, float duration) {
    return TweenLocalScale(transform, {uniformTo, uniformTo, uniformTo}, duration);
}

Tween TweenAlpha(SpriteRenderer& renderer, float to, float duration) {
    // The single end value travels in x of the request's vector, as it does for TweenFloat.
    return StartOn(renderer, TweenSystem::Kind::Alpha, {to, 0, 0}, duration);
}

Tween TweenFloat(Object* target, std::function<float()> get, std::function<void(float)> set, float to,
                 float duration) {
    TweenSystem::Request request;
    request.kind = TweenSystem::Kind::Float;
    request.target = target;
    // A null target is allowed and leaves hasTarget false, so TargetGone does not take this tween
    // for one whose target has gone.
    request.hasTarget = target != nullptr;
    request.to = {to, 0, 0};
    request.duration = duration;
    request.get = std::move(get);
    request.set = std::move(set);
    return Start(std::move(request));
}

int StopTweensOf(const Object& target, bool complete) {
    TweenSystem* s = TweenSystem::Current();
    return s ? s->StopTweensOf(target, complete) : 0;
}

int StopAllTweens(bool complete) {
    TweenSystem* s = TweenSystem::Current();
    return s ? s->StopAll(complete) : 0;
}

Ease DefaultEase() {
    TweenSystem* s = TweenSystem::Current();
    // Without a system the answer is OutQuad, the same ease a new system starts with.
    return s ? s->DefaultEase() : Ease::OutQuad;
}

void SetDefaultEase(Ease ease) {
    // Without a current system the call does nothing; the ease is not kept for a later one.
    if (TweenSystem* s = TweenSystem::Current()) s->SetDefaultEase(ease);
}

}  // namespace engine
