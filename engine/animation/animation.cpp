/*
 * Plays keyframed clips on scene objects. Animator::Play looks up a state and its clip in the
 * controller, binds the clip's tracks to target objects and shows the pose at time zero. From then
 * on AnimationSystem calls Advance on the enabled animators after the routines have run, and
 * Sample evaluates the curves at the new time. Values reach the objects through a process-wide
 * table that maps property names to setters, so a new property needs only another AnimatedProperty
 * object.
 */
#include "engine/animation/animation.h"

#include <algorithm>
#include <map>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/sprite.h"

namespace engine {

// ---- properties -----------------------------------------------------------------------------

namespace {
// The table is a function-local static so that it exists before the first AnimatedProperty
// registers during static initialisation, whichever source file that happens in. A multimap lets
// several setters share one name, and std::less<> allows lookup by string_view without building a
// string.
std::multimap<std::string, AnimatedProperty::Setter, std::less<>>& Setters() {
    static std::multimap<std::string, AnimatedProperty::Setter, std::less<>> setters;
    return setters;
}

template <class Get, class Put>
AnimatedProperty::Setter Axis(Get get, Put put, int axis) {
    // Reads the whole vector, replaces one component and writes it back, so tracks for x and y on
    // the same object do not overwrite each other.
    return [get, put, axis](SceneObject& o, float v) {
        Transform& t = o.GetTransform();
        Vec3 value = (t.*get)();
        (axis == 0 ? value.x : axis == 1 ? value.y : value.z) = v;
        (t.*put)(value);
        return true;
    };
}

// Returns false on an object without a SpriteRenderer, which leaves room for other setters
// registered as "opacity" to handle other kinds of object.
const AnimatedProperty kOpacity("opacity", [](SceneObject& o, float v) {
    auto* sr = o.GetComponent<SpriteRenderer>();
    if (sr) sr->color.a = v;
    return sr != nullptr;
});
const AnimatedProperty kPositionX("position.x",
                                  Axis(&Transform::LocalPosition, &Transform::SetLocalPosition, 0));
const AnimatedProperty kPositionY("position.y",
                                  Axis(&Transform::LocalPosition, &Transform::SetLocalPosition, 1));
const AnimatedProperty kPositionZ("position.z",
                                  Axis(&Transform::LocalPosition, &Transform::SetLocalPosition, 2));
const AnimatedProperty kScaleX("scale.x", Axis(&Transform::LocalScale, &Transform::SetLocalScale, 0));
const AnimatedProperty kScaleY("scale.y", Axis(&Transform::LocalScale, &Transform::SetLocalScale, 1));
const AnimatedProperty kScaleZ("scale.z", Axis(&Transform::LocalScale, &Transform::SetLocalScale, 2));
const AnimatedProperty kRotationZ("rotation.z", [](SceneObject& o, float v) {
    Transform& t = o.GetTransform();
    Vec3 e = t.LocalEulerAngles();
    t.SetLocalEulerAngles({e.x, e.y, v});
    return true;
});
}  // namespace

AnimatedProperty::AnimatedProperty(std::string name, Setter set) {
    Setters().emplace(std::move(name), std::move(set));
}

bool AnimatedProperty::Exists(std::string_view name) {
    return Setters().find(name) != Setters().end();
}

// Runs every setter registered under the name, without stopping at the first success; the result
// is true if at least one of them accepted the object.
bool AnimatedProperty::Apply(std::string_view name, SceneObject& target, float value) {
    bool applied = false;
    auto [from, to] = Setters().equal_range(name);
    for (auto it = from; it != to; ++it) applied |= it->second(target, value);
    return applied;
}

// ---- clips and controllers ------------------------------------------------------------------

float AnimationClip::Length() const {
    // An explicit length wins even when keys lie beyond it. Otherwise the latest last key decides:
    // tracks ending at 0.2 and 0.5 give 0.5, and a clip without keys gives 0. Taking back() relies
    // on keys being in time order.
    if (length > 0) return length;
    float last = 0;
    for (const auto& t : tracks)
        if (!t.curve.Empty()) last = std::max(last, t.curve.Keys().back().time);
    return last;
}

const AnimatorState* AnimatorController::FindState(std::string_view name) const {
    auto it =
        std::find_if(states.begin(), states.end(), [&](const AnimatorState& s) { return s.name == name; });
    return it == states.end() ? nullptr : &*it;
}

const AnimationClip* AnimatorController::FindClip(std::string_view name) const {
    // A later clip of the same name replaces an earlier one.
    auto it =
        std::find_if(clips.rbegin(), clips.rend(), [&](const AnimationClip& c) { return c.name == name; });
    return it == clips.rend() ? nullptr : &*it;
}

// ---- the system -----------------------------------------------------------------------------

class AnimationSystem final : public EngineSystem {
  public:
    explicit AnimationSystem(Runtime& runtime) : runtime_(runtime) {}
    static AnimationSystem* Current() {
        Runtime* r = Runtime::TryCurrent();
        return r ? r->FindSystem<AnimationSystem>() : nullptr;
    }
    // A second Add of the same animator is ignored, since a duplicate entry would advance it twice
    // a frame.
    void Add(Animator& a) {
        if (std::find(animators_.begin(), animators_.end(), &a) == animators_.end()) animators_.push_back(&a);
    }
    void Remove(Animator& a) { std::erase(animators_, &a); }
    void AfterRoutines() override {
        const Clock& clock = runtime_.GetClock();
        // A copy: an animator's setters may switch animators on or off.
        step_.assign(animators_.begin(), animators_.end());
        // Membership is checked again by pointer value before the call, so an animator removed
        // earlier in this pass is never dereferenced. One added during the pass waits for the
        // next.
        for (Animator* a : step_)
            if (std::find(animators_.begin(), animators_.end(), a) != animators_.end())
                a->Advance(static_cast<float>(clock.Delta()), clock.FrameCount());
    }
    int64_t Frame() const { return runtime_.GetClock().FrameCount(); }

  private:
    Runtime& runtime_;
    std::vector<Animator*> animators_;
    std::vector<Animator*> step_;
};

static StandardSystem animationSystem(400,
                                      [](Runtime& r) { r.AddSystem(std::make_unique<AnimationSystem>(r)); });

// ---- the animator ---------------------------------------------------------------------------

const std::vector<AnimationClip>& Animator::Clips() const {
    static const std::vector<AnimationClip> none;
    return controller ? controller->clips : none;
}

// Restarts from time zero even if the same state is already playing. When the state or its clip is
// not found, it returns before touching anything, so the current clip carries on.
void Animator::Play(const std::string& state) {
    const AnimatorState* s = controller ? controller->FindState(state) : nullptr;
    const AnimationClip* clip = s ? controller->FindClip(s->clip) : nullptr;
    if (!clip) {
        log::Error("The animator of '" + Owner().HierarchyPath() + "' has no state '" + state +
                   "' with a clip");
        return;
    }
    playing_ = clip;
    // playing_ and the tracks in bindings_ point into this controller's data; holding it here
    // keeps them valid if the controller field is reassigned during playback.
    playingController_ = controller;
    state_ = state;
    time_ = 0;
    finished_ = false;
    AnimationSystem* system = AnimationSystem::Current();
    // Remembered so that Advance skips the rest of this frame: the pose at time zero sampled below
    // stays for the frame in which Play was called.
    startFrame_ = system ? system->Frame() : -1;
    bindings_.clear();
    for (const AnimationTrack& track : clip->tracks) {
        Transform* t = track.path.empty() ? &GetTransform() : GetTransform().Find(track.path);
        if (!t) {
            log::Warning("The clip '" + clip->name + "' animates '" + track.path + "', which '" +
                         Owner().HierarchyPath() + "' does not have");
            continue;
        }
        // Checked while binding, so an unknown property is reported once per Play and not on each
        // frame.
        if (!AnimatedProperty::Exists(track.property)) {
            log::Warning("The clip '" + clip->name + "' animates an unknown property '" + track.property +
                         "'");
            continue;
        }
        bindings_.push_back({&t->Owner(), &track});
    }
    Sample();
}

// Leaves the objects at the last sampled values; nothing is restored.
void Animator::Stop() {
    playing_ = nullptr;
    playingController_.reset();
    bindings_.clear();
    finished_ = false;
}

// Targets are resolved again on each call, and a binding whose object is gone is skipped.
void Animator::Sample() {
    for (const Binding& b : bindings_)
        if (SceneObject* o = b.target.Get())
            AnimatedProperty::Apply(b.track->property, *o, b.track->curve.Evaluate(time_));
}

void Animator::Advance(float seconds, int64_t frame) {
    if (!playing_ || finished_ || frame == startFrame_) return;
    float length = playing_->Length();
    time_ += seconds;
    // The small tolerance lets a time that rounding left just short of the end count as having
    // reached it.
    if (time_ + 1e-6f >= length) {
        if (playing_->loop && length > 0) {
            // Carries the overshoot into the next round: with length 0.5, a time of 0.53 becomes
            // 0.03. A zero length must not get here, as fmod by zero yields NaN, so such a looping
            // clip finishes instead.
            time_ = std::fmod(time_, length);
        } else {
            // Clamped so that the Sample below lands exactly on the end pose; later calls return
            // early because of finished_.
            time_ = length;
            finished_ = true;
        }
    }
    Sample();
}

void Animator::OnEnable() {
    if (AnimationSystem* s = AnimationSystem::Current()) s->Add(*this);
}

// Only leaves the system's list. The clip, time and bindings stay, so enabling the animator again
// resumes where it stopped.
void Animator::OnDisable() {
    if (AnimationSystem* s = AnimationSystem::Current()) s->Remove(*this);
}

static TypeRegistration<AnimationTrack> trackType("AnimationTrack", [](auto& t) {
    t.Describe("One property that a clip drives along a curve (\"opacity\", \"position.x\", \"scale.y\", "
               "\"rotation.z\"), on the animator's object or the object at path below it.");
    t.Field("path", &AnimationTrack::path);
    t.Field("property", &AnimationTrack::property);
    t.Field("curve", &AnimationTrack::curve);
});
static TypeRegistration<AnimationClip> clipType("AnimationClip", [](auto& t) {
    t.Describe("A named animation of a controller: its length, whether it repeats, and the tracks it "
               "drives.");
    t.Field("name", &AnimationClip::name);
    t.Field("length", &AnimationClip::length);
    t.Field("loop", &AnimationClip::loop);
    t.Field("tracks", &AnimationClip::tracks);
});
static TypeRegistration<AnimatorState> stateType("AnimatorState", [](auto& t) {
    t.Describe("A state that an animator plays by name, and the clip it plays.");
    t.Field("name", &AnimatorState::name);
    t.Field("clip", &AnimatorState::clip);
});
static TypeRegistration<AnimatorController> controllerType("AnimatorController", [](auto& t) {
    t.Describe("An animation asset: the states that an animator plays by name and the clips they play.");
    t.Field("states", &AnimatorController::states);
    t.Field("clips", &AnimatorController::clips);
});
static TypeRegistration<Animator> animatorType("Animator", [](auto& t) {
    t.Describe("Plays named states of its controller on its object (the scene transition's Close and Open).");
    t.Field("controller", &Animator::controller);
    t.Op("Play", &Animator::Play);
});

}  // namespace engine
