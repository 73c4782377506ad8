/*
 * Pointer events move the button, and two routines finish the work after them: one carries it to
 * an edge, the other lowers its opacity. Each routine has its own handle, so both can run side by
 * side and be stopped separately. A new drag stops both first, because either would overwrite on
 * the next frame what the drag has just set. OnCreate and the snap ask the console whether to fade
 * at all; ShowButtonTemporarily leaves that question to its caller.
 */
#include "game/cheat_console/cheat_button.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/cheat_console/cheat_console.h"
#include "game/common/extensions/routine_extensions.h"

namespace game {

namespace {
// The snap crosses its distance in 1/10 s and the fade in 1/2 s, both in unscaled time, so
// that a slowed game does not slow the overlay.
constexpr float kMoveSpeed = 10;
constexpr float kFadeSpeed = 2;
}  // namespace

engine::Vec2 CheatButton::SnapTarget(engine::Vec2 p, engine::Vec2 canvasSize, engine::Vec2 buttonSize) {
    // The limits are for the button's centre. A 1000 x 600 canvas with a 100 x 100 button gives
    // 440 and 240: a drop at (300, 200) is 140 from the side and 40 from the top or bottom edge,
    // so it rests at (300, 240).
    const float limitX = (canvasSize.x - buttonSize.x) / 2 - kEdgeMargin;
    const float limitY = (canvasSize.y - buttonSize.y) / 2 - kEdgeMargin;
    const float edgeX = p.x < 0 ? -limitX : limitX;
    const float edgeY = p.y < 0 ? -limitY : limitY;
    // Absolute distances also measure a drop beyond a limit: with limits 440 and 240, (430, 290)
    // is 10 from one and 50 from the other, so the side wins and y is pulled back to 240.
    if (std::abs(edgeX - p.x) <= std::abs(edgeY - p.y))
        return {edgeX, std::abs(p.y) > limitY ? edgeY : p.y};
    return {std::abs(p.x) > limitX ? edgeX : p.x, edgeY};
}

bool CheatButton::HidesButton() const {
    // With no console set the answer is false, so the button stays visible.
    const CheatConsole* console = cheatConsole.Get();
    return console && console->IsHideButton();
}

void CheatButton::SetOpacity(float alpha) {
    if (engine::CanvasGroup* group = canvasGroup.Get())
        group->SetAlpha(engine::Clamp01(alpha));
    else
        engine::log::Error("The cheat button has no canvas group for its opacity");
}

void CheatButton::OnCreate() {
    if (HidesButton()) RoutineExtensions::Start(fadeRoutine, Fading(), this);
}

void CheatButton::ShowButtonTemporarily() {
    // The running fade must end before the opacity is raised, or its next step would lower it
    // again.
    RoutineExtensions::Stop(fadeRoutine, this);
    SetOpacity(1);
    RoutineExtensions::Start(fadeRoutine, Fading(), this);
}

void CheatButton::OnPointerDown(const engine::PointerEventData&) {}

void CheatButton::OnPointerUp(const engine::PointerEventData&) {
    // The release of a drag comes before its end, so a drag never counts as a tap.
    if (!isDragging) OnClick.Invoke();
}

void CheatButton::PlaceAt(engine::Vec2 screenPoint) {
    // Under a canvas world positions are screen pixels.
    if (engine::UIRect* rt = myTransform.Get())
        rt->GetTransform().SetPosition({screenPoint.x, screenPoint.y, 0});
    else
        engine::log::Error("The cheat button has no rectangle to move");
}

void CheatButton::OnDragBegin(const engine::PointerEventData& e) {
    RoutineExtensions::Stop(moveRoutine, this);
    RoutineExtensions::Stop(fadeRoutine, this);
    isDragging = true;
    SetOpacity(1);
    PlaceAt(e.position);
}

void CheatButton::OnDrag(const engine::PointerEventData& e) {
    PlaceAt(e.position);
}

void CheatButton::OnDragEnd(const engine::PointerEventData&) {
    // Cleared before the snap starts, so a tap on the button while it is still moving counts as a
    // tap.
    isDragging = false;
    SnapToEdge();
}

void CheatButton::SnapToEdge() {
    engine::UIRect* rt = myTransform.Get();
    engine::UIRect* canvas = canvasTransform.Get();
    if (!rt || !canvas) {
        engine::log::Error("The cheat button needs its rectangle and the canvas's to snap to an edge");
        // Nothing is started here, the fade included: the button stays where it was dropped.
        return;
    }
    engine::Vec2 target = SnapTarget(rt->AnchoredPosition(), canvas->Size(), rt->Size());
    RoutineExtensions::Start(moveRoutine, Moving(target), this);
    if (HidesButton()) RoutineExtensions::Start(fadeRoutine, Fading(), this);
}

// Progress grows by the frame's time times 10, so frames of 0.04 s give 0.4, 0.8 and 1.2; the
// clamp turns the last into 1, and the button stops at the target instead of past it.
engine::Routine CheatButton::Moving(engine::Vec2 target) {
    engine::Ref<engine::UIRect> rt = myTransform;
    if (!rt) co_return;
    const engine::Vec2 start = rt->AnchoredPosition();
    float modifier = 0;
    while (modifier < 1) {
        modifier += engine::Time::UnscaledDelta() * kMoveSpeed;
        const float t = engine::Clamp01(modifier);
        // Tested again in every round, as the rectangle may have gone during the wait for the
        // frame.
        if (!rt) co_return;
        rt->SetAnchoredPosition(start + (target - start) * t);
        co_await engine::NextFrame();
    }
}

// Counts down from 1 whatever the opacity was before, and leaves it untouched during the first
// wait.
engine::Routine CheatButton::Fading() {
    co_await wait0P5;
    float modifier = 0;
    while (modifier < 1) {
        modifier += engine::Time::UnscaledDelta() * kFadeSpeed;
        SetOpacity(1 - modifier);
        co_await engine::NextFrame();
    }
}

static engine::TypeRegistration<CheatButton> registration("CheatButton", [](auto& t) {
    t.Describe("The developer console's button: dragged anywhere, it snaps to the nearest screen edge; a tap "
               "opens the panel.");
    t.Field("myTransform", &CheatButton::myTransform);
    t.Field("canvasTransform", &CheatButton::canvasTransform);
    t.Field("canvasGroup", &CheatButton::canvasGroup);
    t.Field("cheatConsole", &CheatButton::cheatConsole);
    t.Field("OnClick", &CheatButton::OnClick);
    t.Op("ShowButtonTemporarily", &CheatButton::ShowButtonTemporarily);
});

}  // namespace game
