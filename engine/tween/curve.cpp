/*
 * Evaluates keyframe curves and converts them to and from JSON. SetKeys establishes the time order
 * that Evaluate's binary search and end checks rely on; the constructor, the factories and the
 * codec's Read all pass through it. The codec is reached through CustomCodec and works on untyped
 * field pointers that must point to an AnimationCurve.
 */
#include "engine/tween/curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

// The sort is stable, so keys sharing a time keep their given order and form a jump: between the
// first and last key times, Evaluate at that exact time starts from the last of them.
void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    keys_ = std::move(keys);
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // The slope is value per unit of time: (0, 0) to (2, 4) gives 2. Equal times would divide by
    // zero, so they get a flat slope.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (time <= keys_.front().time || keys_.size() == 1) return keys_.front().value;
    // With both ends handled, a finite time lies strictly inside the key range, so the search
    // finds a key that has a predecessor.
    if (time >= keys_.back().time) return keys_.back().value;
    // First key whose time is greater than `time`; the segment is [it - 1, it].
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    // Tangents are per unit of time while the basis below runs over s in 0..1, hence the scaling:
    // a slope of 2 across 0.5 becomes 1.
    float m0 = k0.outTangent * dt;
    float m1 = k1.inTangent * dt;
    // Must come before the sum, where an infinite tangent times a zero weight would give NaN.
    // Either tangent of the segment can trigger the hold.
    if (!std::isfinite(m0) || !std::isfinite(m1)) return k0.value;
    float s = (time - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    // Hermite weights. At s = 0.5 they are 0.5, 0.125, 0.5 and -0.125, so flat keys valued 0 and 1
    // give 0.5.
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * k0.value + h10 * m0 + h01 * k1.value + h11 * m1;
}

namespace {
class CurveCodec final : public FieldCodec {
public:
    std::string Describe() const override { return "a curve (a list of [time, value, inTangent, outTangent] keys)"; }
    void Read(void* field, const nlohmann::json& j, ReadContext& ctx) const override {
        auto& curve = *static_cast<AnimationCurve*>(field);
        const nlohmann::json* keys = &j;
        if (j.is_object()) {
            if (!j.contains("keys")) {
                ctx.Error("a curve needs \"keys\"");
                return;
            }
            keys = &j["keys"];
        }
        if (!keys->is_array()) {
            ctx.Mismatch(Describe(), j);
            return;
        }
        // Keys are collected here and handed over after the last one is read, so an error return
        // leaves the curve unchanged.
        std::vector<Keyframe> out;
        ReadContext::Scope scope(ctx, "keys");
        for (size_t i = 0; i < keys->size(); ++i) {
            ReadContext::Scope s(ctx, i);
            const auto& k = (*keys)[i];
            Keyframe key;
            auto num = [&](const nlohmann::json& v, float& dst) { return ReadFloat(v, dst, ctx); };
            // Tangents left out keep Keyframe's default of 0: [1, 5] is a key with flat tangents.
            if (k.is_array() && k.size() >= 2 && k.size() <= 4) {
                bool ok = num(k[0], key.time) && num(k[1], key.value);
                if (k.size() > 2) ok = ok && num(k[2], key.inTangent);
                if (k.size() > 3) ok = ok && num(k[3], key.outTangent);
                if (!ok) return;
            } else if (k.is_object() && k.contains("time") && k.contains("value")) {
                bool ok = num(k["time"], key.time) && num(k["value"], key.value);
                if (k.contains("inTangent")) ok = ok && num(k["inTangent"], key.inTangent);
                if (k.contains("outTangent")) ok = ok && num(k["outTangent"], key.outTangent);
                if (!ok) return;
            } else {
                ctx.Mismatch("a key [time, value, inTangent, outTangent]", k);
                return;
            }
            out.push_back(key);
        }
        curve.SetKeys(std::move(out));
    }
    nlohmann::ordered_json Write(const void* field) const override {
        auto out = nlohmann::ordered_json::array();
        for (const auto& k : static_cast<const AnimationCurve*>(field)->Keys())
            out.push_back({k.time, k.value, k.inTangent, k.outTangent});
        return {{"keys", out}};
    }
    void Copy(const void* src, void* dst, CopyContext&) const override {
        *static_cast<AnimationCurve*>(dst) = *static_cast<const AnimationCurve*>(src);
    }
};
}  // namespace

const FieldCodec& CustomCodec<AnimationCurve>::Get() {
    static const CurveCodec codec;
    return codec;
}

}  // namespace engine
