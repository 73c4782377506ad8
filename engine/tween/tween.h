#pragma once
// Tweens: a value moves from where it is to a target over a duration, advanced once per frame
// by the TweenSystem after the routines (see engine.h for the frame order).
//
//   engine::TweenPosition(t, {2, 0, 0}, 0.5f).SetEase(engine::Ease::Linear).OnComplete([] { ... });
//
// A tween takes its start value when it starts, that is at its first step after the delay. A
// new tween takes its first step in the frame after the one it was made in, so that a tween of
// 0.5 s made at game time T ends in the frame whose time reaches T + 0.5, together with a
// WaitSeconds(0.5f) started at T. Loops (count, or -1 for endless) play the whole duration again,
// restarting or going back and forth; the delay comes once, before the first loop.
//
// A Tween is a weak handle: once the tween is gone (ended, stopped, or its target destroyed) the
// handle reads as inactive and its settings do nothing. Handles of an engine that has gone, or
// of another engine, read as inactive too.
//
// Stopping without completing leaves the value where it is and runs no completion action;
// stopping with completing jumps to the end value and runs it. A tween whose target object is
// destroyed stops silently. Actions and setters given by game code are guarded: an exception is
// logged and the tween goes on.

#include <cstdint>
#include <functional>

#include "engine/core/math.h"
#include "engine/tween/curve.h"
#include "engine/tween/ease.h"

namespace engine {

class Object;
class Transform;
class SpriteRenderer;
class TweenSystem;

enum class LoopType : int32_t { Restart, Yoyo };
// World rotation: the short way between the two orientations, or through the Euler angles
// themselves, so that a turn of 720 degrees makes two full turns.
enum class RotateMode : int32_t { Shortest, Euler };

class Tween {
  public:
    Tween() = default;

    // True while the tween exists: waiting out its delay, running, or kept after its end.
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }
    bool IsPlaying() const;   // active and not yet at its end
    bool IsComplete() const;  // reached its end (seen only on tweens kept alive)
    float Duration() const;
    float Delay() const;
    // Seconds since the tween began, its delay included; 0 for an inactive handle.
    float Elapsed() const;

    Tween& SetEase(Ease ease);
    // Eases by a curve: normalised time 0..1 is stretched over the curve's keys, and the curve's
    // value is the progress toward the end value.
    Tween& SetEase(const AnimationCurve& curve);
    Tween& SetDelay(float seconds);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& OnComplete(std::function<void()> action);
    Tween& OnUpdate(std::function<void()> action);
    // Rounds the values written to whole units.
    Tween& SetSnapping(bool snap = true);
    Tween& SetUnscaledTime(bool unscaled = true);
    // With false the tween is kept after its end (until stopped), so that it can be restarted.
    Tween& SetAutoKill(bool autoKill);

    // Back to the beginning, delay included, and playing; the start value taken at the first
    // start is kept.
    void Restart();
    void Stop(bool complete = false);

    bool operator==(const Tween&) const = default;

  private:
    friend class TweenSystem;
    uint64_t system_ = 0;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

// Starting tweens. Each returns an inactive handle (and logs an error) when no engine runs.
Tween TweenPosition(Transform& transform, Vec3 to, float duration);
Tween TweenLocalPosition(Transform& transform, Vec3 to, float duration);
Tween TweenRotation(Transform& transform, Quat to, float duration);
Tween TweenRotation(Transform& transform, Vec3 eulerTo, float duration,
                    RotateMode mode = RotateMode::Shortest);
Tween TweenLocalScale(Transform& transform, Vec3 to, float duration);
Tween TweenLocalScale(Transform& transform, float uniformTo, float duration);
// The alpha of the renderer's colour.
Tween TweenAlpha(SpriteRenderer& renderer, float to, float duration);
// A float read through `get` when the tween starts and written through `set` on every step.
// `target` (may be null) names the object the value belongs to: the tween stops silently once it
// is destroyed, and StopTweensOf(target) stops it.
Tween TweenFloat(Object* target, std::function<float()> get, std::function<void(float)> set, float to,
                 float duration);

// Stops every tween of a target; returns how many were stopped.
int StopTweensOf(const Object& target, bool complete = false);
int StopAllTweens(bool complete = false);

// The ease new tweens get (OutQuad unless set): what the game calls the default easing.
Ease DefaultEase();
void SetDefaultEase(Ease ease);

}  // namespace engine
