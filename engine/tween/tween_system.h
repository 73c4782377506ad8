#pragma once
// The engine system that owns and advances every tween (see tween.h for the game's side).
// Tweens live in pooled slots, so that running tweens advance without allocating; a slot is
// named by its index and a generation that changes whenever the slot is freed.

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/tween/tween.h"

namespace engine {

class TweenSystem final : public EngineSystem {
  public:
    explicit TweenSystem(Runtime& runtime);

    // The system of the current engine, or null.
    static TweenSystem* Current();

    void AfterRoutines() override { Advance(); }
    void OnQuit() override { StopAll(false); }

    // One frame's step of every running tween.
    void Advance();

    Ease DefaultEase() const { return defaultEase_; }
    void SetDefaultEase(Ease ease) { defaultEase_ = ease; }
    // Tweens that exist (running, delayed or kept after their end).
    size_t ActiveCount() const { return live_; }
    // Tweens that have yet to reach their end: running or waiting out their delay (endless loops
    // among them), not those kept after their end.
    size_t PlayingCount() const {
        size_t n = 0;
        for (uint32_t slot : running_) n += slots_[slot].alive && !slots_[slot].complete;
        return n;
    }

    int StopAll(bool complete);
    int StopTweensOf(const Object& target, bool complete);

    // What a tween drives; the starters in tween.h fill one in.
    enum class Kind : uint8_t { Position, LocalPosition, Rotation, RotationEuler, LocalScale, Alpha, Float };
    struct Request {
        Kind kind = Kind::Float;
        Ref<Object> target;
        bool hasTarget = false;
        Vec3 to;
        Quat toRotation;
        float duration = 0;
        std::function<float()> get;
        std::function<void(float)> set;
    };
    Tween Start(Request request);

  private:
    friend class Tween;
    struct Record {
        uint32_t generation = 0;
        bool alive = false;
        bool started = false;
        bool complete = false;
        bool autoKill = true;
        bool snapping = false;
        bool unscaled = false;
        bool useCurve = false;
        Kind kind = Kind::Float;
        LoopType loopType = LoopType::Restart;
        Ease ease = Ease::OutQuad;
        int loops = 1;
        float duration = 0;
        float delay = 0;
        double elapsed = 0;
        int64_t birthFrame = 0;
        bool hasTarget = false;
        Ref<Object> target;
        Vec3 from, to;
        Quat fromRotation, toRotation;
        AnimationCurve curve;
        std::function<float()> get;
        std::function<void(float)> set;
        std::function<void()> onComplete, onUpdate;
    };

    Record* Find(const Tween& handle);
    // The record behind a handle in the current engine, or null.
    static Record* Lookup(const Tween& handle);
    Tween HandleOf(uint32_t slot) const;
    bool TargetGone(const Record& r) const { return r.hasTarget && !r.target; }
    // Takes the start value from the target.
    void Begin(uint32_t slot);
    // Writes the value at eased progress p.
    void Apply(uint32_t slot, float p);
    float Progress(const Record& r, double loopFraction) const;
    // Where the last loop ends: 1, or 0 for an even number of back-and-forth loops.
    static double FinalFraction(const Record& r);
    void Complete(uint32_t slot);
    void Kill(uint32_t slot);
    void Restart(uint32_t slot);
    void StopSlot(uint32_t slot, bool complete);
    void Compact();

    Runtime& runtime_;
    uint64_t id_;
    Ease defaultEase_ = Ease::OutQuad;
    std::deque<Record> slots_;       // stable addresses while new slots are added
    std::vector<uint32_t> running_;  // slots in start order; freed ones leave at the next Compact
    std::vector<uint32_t> freed_;    // killed since the last Compact
    std::vector<uint32_t> free_;     // reusable
    size_t live_ = 0;
};

}  // namespace engine
