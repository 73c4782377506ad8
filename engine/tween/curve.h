#pragma once
// Animation curves: keyframes of (time, value, in tangent, out tangent), evaluated by cubic
// Hermite interpolation between neighbouring keys and clamped to the first and last key outside.
// An infinite tangent holds the earlier key's value up to the next key (a step).
//
// Content: {"keys": [[time, value, inTangent, outTangent], ...]} or a bare list of such keys;
// each key may also be an object {"time", "value", "inTangent", "outTangent"}.

#include <vector>

#include "engine/core/codecs.h"

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);

    float Evaluate(float time) const;
    const std::vector<Keyframe>& Keys() const { return keys_; }
    void SetKeys(std::vector<Keyframe> keys);
    bool Empty() const { return keys_.empty(); }
    float Duration() const { return keys_.empty() ? 0 : keys_.back().time - keys_.front().time; }
    bool operator==(const AnimationCurve&) const = default;

private:
    std::vector<Keyframe> keys_;  // sorted by time
};

template <>
struct CustomCodec<AnimationCurve> {
    static const FieldCodec& Get();
};

}  // namespace engine
