/*
 * Animates one property of an object by driving a progress value from 0 to 1 and blending between
 * a start and an end. The first Restart has TakeStartValues record both ends; from then on each
 * step of the engine's tween calls Apply, which writes the blended value to the transform or to
 * the faded component. Play is Restart guarded against a running tween. The recorded ends are kept
 * for the component's life, so each run covers the same range.
 */
#include "game/components/tween_animation.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_graphic.h"

namespace game {

namespace {

// A null component fails all three casts and counts as opaque.
float AlphaOf(engine::Component* c) {
    if (auto* sr = dynamic_cast<engine::SpriteRenderer*>(c)) return sr->color.a;
    if (auto* graphic = dynamic_cast<engine::UIGraphic*>(c)) return graphic->Alpha();
    if (auto* group = dynamic_cast<engine::CanvasGroup*>(c)) return group->Alpha();
    return 1;
}

// Does nothing for null, so a fade without a target runs harmlessly.
void SetAlpha(engine::Component* c, float alpha) {
    if (auto* sr = dynamic_cast<engine::SpriteRenderer*>(c))
        sr->color.a = alpha;
    else if (auto* graphic = dynamic_cast<engine::UIGraphic*>(c))
        graphic->SetAlpha(alpha);
    else if (auto* group = dynamic_cast<engine::CanvasGroup*>(c))
        group->SetAlpha(alpha);
}

// The first kind found wins: an object with both a sprite renderer and a canvas group fades only
// the renderer.
engine::Component* FadedOn(const engine::SceneObject& o) {
    if (auto* sr = o.GetComponent<engine::SpriteRenderer>()) return sr;
    if (auto* graphic = o.GetComponent<engine::UIGraphic>()) return graphic;
    return o.GetComponent<engine::CanvasGroup>();
}

}  // namespace

void TweenAnimation::OnCreate() {
    if (autoPlay) Play();
}

// Runs once, before the first Apply. Taking the values again on a later restart would make a
// relative tween drift: from 1 by 0.2 it would end at 1.2, then at 1.4.
void TweenAnimation::TakeStartValues() {
    started = true;
    engine::Transform& t = GetTransform();
    switch (animationType) {
        case Type::Move:
        case Type::LocalMove:
        case Type::Scale:
            from = animationType == Type::Move        ? t.Position()
                   : animationType == Type::LocalMove ? t.LocalPosition()
                                                      : t.LocalScale();
            to = isRelative ? from + endValue : endValue;
            break;
        case Type::Rotate:
        case Type::LocalRotate:
            fromRotation = animationType == Type::Rotate ? t.Rotation() : t.LocalRotation();
            // Relative angles are added axis by axis, not composed as two rotations: 30 degrees
            // about z and an end value of 45 give 75.
            toRotation = engine::Quat::Euler(isRelative ? fromRotation.EulerAngles() + endValue : endValue);
            break;
        case Type::Fade:
            faded = FadedOn(Owner());
            if (!faded)
                engine::log::Error(
                    "TweenAnimation on '" + Owner().HierarchyPath() +
                    "' fades, but its object has no sprite renderer, UI graphic or canvas group");
            fromAlpha = AlphaOf(faded.Get());
            break;
    }
}

void TweenAnimation::Apply(float p) {
    engine::Transform& t = GetTransform();
    switch (animationType) {
        case Type::Move:
            t.SetPosition(engine::Vec3::Lerp(from, to, p));
            break;
        case Type::LocalMove:
            t.SetLocalPosition(engine::Vec3::Lerp(from, to, p));
            break;
        case Type::Scale:
            t.SetLocalScale(engine::Vec3::Lerp(from, to, p));
            break;
        case Type::Rotate:
            t.SetRotation(engine::Quat::Slerp(fromRotation, toRotation, p));
            break;
        case Type::LocalRotate:
            t.SetLocalRotation(engine::Quat::Slerp(fromRotation, toRotation, p));
            break;
        case Type::Fade:
            // Unlike the other types, a fade works out its end at each step: from 1 with a
            // relative endAlpha of -0.4 it ends at 0.6.
            SetAlpha(faded.Get(), engine::Lerp(fromAlpha, isRelative ? fromAlpha + endAlpha : endAlpha, p));
            break;
    }
}

void TweenAnimation::Play() {
    // A tween that was stopped halfway starts over here; it does not resume.
    if (!tween.IsPlaying()) Restart();
}

void TweenAnimation::Restart() {
    // The old tween ends before the new one replaces it, so that two never write to the object at
    // once.
    tween.Stop();
    if (!started) TakeStartValues();
    // Puts the object at its start right away; otherwise it would stay where the last run left it
    // until the delay is over.
    Apply(0);
    engine::Ref<TweenAnimation> self(this);
    // The tween drives the progress from 0 to 1 and belongs to this component: it ends with it.
    tween = engine::TweenFloat(
                this, [] { return 0.0f; },
                [self](float p) {
                    if (TweenAnimation* a = self.Get()) a->Apply(p);
                },
                1, duration)
                .SetEase(ease)
                .SetDelay(delay)
                .SetLoops(loops, loopType);
}

void TweenAnimation::Stop() {
    tween.Stop();
}

// The numbers must agree with those of the enum in the header.
static engine::EnumRegistration<TweenAnimation::Type> typeEnum(
    "TweenAnimation.Type",
    {{"Move", 0}, {"LocalMove", 1}, {"Rotate", 2}, {"LocalRotate", 3}, {"Scale", 4}, {"Fade", 5}},
    "What a tween animation changes: the position (world or local), the rotation (world or local), the scale "
    "or the opacity.");
static engine::EnumRegistration<engine::LoopType> loopTypeEnum("LoopType", {{"Restart", 0}, {"Yoyo", 1}},
    "How a repeating tween starts each loop: from the start again, or back the way it came.");

static engine::TypeRegistration<TweenAnimation> registration("TweenAnimation", [](auto& t) {
    t.Describe("A tween of its object set up in content: moves, turns, scales or fades it; callback lists "
               "play, restart and stop it.");
    t.Field("animationType", &TweenAnimation::animationType);
    t.Field("endValue", &TweenAnimation::endValue);
    t.Field("endAlpha", &TweenAnimation::endAlpha);
    t.Field("isRelative", &TweenAnimation::isRelative);
    t.Field("duration", &TweenAnimation::duration);
    t.Field("delay", &TweenAnimation::delay);
    t.Field("ease", &TweenAnimation::ease);
    t.Field("loops", &TweenAnimation::loops);
    t.Field("loopType", &TweenAnimation::loopType);
    t.Field("autoPlay", &TweenAnimation::autoPlay);
    t.Op("Play", &TweenAnimation::Play);
    t.Op("Restart", &TweenAnimation::Restart);
    t.Op("Stop", &TweenAnimation::Stop);
});

}  // namespace game
