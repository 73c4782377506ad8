#pragma once
// The animation player: an Animator plays named states of an animation controller, a content
// asset that lists states (name -> clip) and clips (name, length, keyframed tracks). A track
// drives one property of the animator's object or of an object below it along a curve.
//
// Content (resources or any content path):
//   { "type": "AnimatorController",
//     "states": [ { "name": "Close", "clip": "scene_transition_close" } ],
//     "clips": [ { "name": "scene_transition_close", "length": 0.5,
//                  "tracks": [ { "path": "", "property": "opacity", "curve": [[0, 0], [0.5, 1]] } ] } ] }
//
// Properties: "opacity" (the alpha of a sprite renderer), "position.x|y|z" (local position),
// "scale.x|y|z" (local scale) and "rotation.z" (local turn in degrees). Other layers add their
// own with AnimatedProperty, and several setters may share a name: each applies where its
// component is (issue 4 adds canvas-group opacity this way).
//
// A state plays its clip once and holds the last frame (or repeats with "loop": true). Clips
// advance in scaled game time after the tweens, from the frame after the one Play was called in,
// so a routine that plays a state and waits the clip's length ends with it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/tween/curve.h"

namespace engine {

struct AnimationTrack {
    std::string path;      // below the animator's object; empty for the object itself
    std::string property;  // "opacity", "position.x", ...
    AnimationCurve curve;
};

struct AnimationClip {
    std::string name;
    float length = 0;  // seconds; 0 takes the last key of the tracks
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    float Length() const;
};

struct AnimatorState {
    std::string name;
    std::string clip;
};

class AnimatorController : public Asset {
  public:
    std::vector<AnimatorState> states;
    std::vector<AnimationClip> clips;
    const AnimatorState* FindState(std::string_view name) const;
    const AnimationClip* FindClip(std::string_view name) const;
};

// A named property that tracks can drive. Registered from a static initialiser:
//   static engine::AnimatedProperty groupOpacity("opacity", [](SceneObject& o, float v) { ... return true;
//   });
// The setter returns false when the object has nothing it applies to.
class AnimatedProperty {
  public:
    using Setter = std::function<bool(SceneObject&, float)>;
    AnimatedProperty(std::string name, Setter set);
    static bool Exists(std::string_view name);
    // Applies every setter of the name; false when none applied.
    static bool Apply(std::string_view name, SceneObject& target, float value);
};

class Animator : public Component {
  public:
    std::shared_ptr<AnimatorController> controller;

    // Plays a state from its start; an unknown state is logged and changes nothing.
    void Play(const std::string& state);
    void Stop();
    bool IsPlaying() const { return playing_ != nullptr && !finished_; }
    const std::string& CurrentState() const { return state_; }
    float StateTime() const { return time_; }
    // The controller's clips (empty without a controller).
    const std::vector<AnimationClip>& Clips() const;

    void OnEnable() override;
    void OnDisable() override;

    // One step of the playing clip (the animation system calls it once per frame).
    void Advance(float seconds, int64_t frame);

  private:
    struct Binding {
        Ref<SceneObject> target;
        const AnimationTrack* track = nullptr;
    };
    void Sample();

    const AnimationClip* playing_ = nullptr;
    std::shared_ptr<AnimatorController> playingController_;  // keeps the clip alive
    std::vector<Binding> bindings_;
    std::string state_;
    float time_ = 0;
    int64_t startFrame_ = -1;
    bool finished_ = false;
};

}  // namespace engine
