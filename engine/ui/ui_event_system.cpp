/*
 * Turns one pointer sample per frame into down, up, click and drag calls on components.
 * BeforeUpdate lays the canvases out first, so that hits are tested against current rectangles,
 * then passes the input to Process. Process picks the receivers at the press, keeps them in
 * press_, click_ and drag_ across frames, and clears them at the release. Send makes the calls.
 */
#include "engine/ui/ui_event_system.h"

#include "engine/core/guard.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_tree.h"

namespace engine {

namespace {

// The nearest object from `from` up through its parents with an active component of receiver type R.
template <class R>
SceneObject* FindReceiver(SceneObject* from) {
    for (Transform* t = from ? &from->GetTransform() : nullptr; t; t = t->Parent()) {
        // An object whose receivers are all disabled is passed over, and the search goes on to its
        // parent.
        for (const auto& c : t->Owner().Components())
            if (dynamic_cast<R*>(c.get()) && c->IsActiveAndEnabled()) return &t->Owner();
    }
    return nullptr;
}

template <class R, void (R::*Method)(const PointerEventData&)>
void Deliver(Component& c, const PointerEventData& e) {
    // Send offers every active component of the target; those that do not receive this kind of
    // event are skipped here.
    if (auto* r = dynamic_cast<R*>(&c)) (r->*Method)(e);
}

}  // namespace

UIEventSystem* UIEventSystem::Current() {
    Runtime* r = Runtime::TryCurrent();
    return r ? r->FindSystem<UIEventSystem>() : nullptr;
}

void UIEventSystem::BeforeUpdate() {
    LayoutCanvases(runtime_.GetWorld());
    const InputSystem* input = runtime_.FindSystem<InputSystem>();
    if (!input) return;
    PointerSample s;
    s.position = input->PointerPosition();
    s.pressed = input->PrimaryPressed();
    s.released = input->PrimaryReleased();
    s.held = input->PrimaryHeld();
    Process(s);
}

UIGraphic* UIEventSystem::Raycast(Vec2 p) const {
    UIGraphic* hit = nullptr;
    // Canvases come in draw order, so a later hit replaces an earlier one and the last drawn wins.
    for (Canvas* canvas : CanvasesInDrawOrder(runtime_.GetWorld()))
        if (UIGraphic* g = GraphicAt(*canvas, p)) hit = g;
    return hit;
}

bool UIEventSystem::IsPointerOverUI() const {
    return present_ && over_;
}

void UIEventSystem::Send(SceneObject* target, const PointerEventData& e,
                         void (*deliver)(Component&, const PointerEventData&)) {
    if (!target) return;
    // The receivers are collected before any is called, because a handler may change the component
    // list. Each is then checked again, so one that an earlier handler removed or disabled is
    // skipped.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : target->Components())
        if (c->IsActiveAndEnabled()) receivers.emplace_back(c.get());
    for (auto& r : receivers)
        if (Component* c = r.Get(); c && c->IsActiveAndEnabled())
            Guard("UI pointer event", [&] { deliver(*c, e); });
}

void UIEventSystem::Process(const PointerSample& s) {
    present_ = s.present;
    position_ = s.position;
    UIGraphic* hit = s.present ? Raycast(s.position) : nullptr;
    over_ = hit != nullptr;
    SceneObject* hitObject = hit ? &hit->Owner() : nullptr;

    PointerEventData e;
    e.position = s.position;
    e.pointerId = s.pointerId;

    if (s.pressed) {
        down_ = true;
        dragging_ = false;
        // Both positions start at the press, so the delta in this frame is zero.
        pressPosition_ = lastPosition_ = s.position;
        e.pressPosition = s.position;
        SceneObject* down = FindReceiver<PointerDownReceiver>(hitObject);
        click_ = FindReceiver<ClickReceiver>(hitObject);
        drag_ = FindReceiver<DragReceiver>(hitObject);
        // Without a down receiver the click receiver holds the press, so PressedObject still names
        // the control.
        press_ = down ? down : click_.Get();
        clickEligible_ = true;
        Send(down, e, &Deliver<PointerDownReceiver, &PointerDownReceiver::OnPointerDown>);
    }
    if (!down_) {
        lastPosition_ = s.position;
        return;
    }
    e.pressPosition = pressPosition_;
    e.delta = s.position - lastPosition_;
    // No drag starts in the frame of the press, but one can start in the frame of the release, so
    // a quick flick still gets its begin, move and end.
    if (!s.pressed && (s.held || s.released)) {
        if (drag_ && !dragging_ && Vec2::Distance(s.position, pressPosition_) >= dragThreshold) {
            dragging_ = true;
            e.dragging = true;
            // When one object holds both the press and the drag, the press goes on and a click may
            // still follow.
            if (press_.Get() != drag_.Get()) {
                // The drag takes the pointer from the pressed control: it is let go without a click.
                Send(press_.Get(), e, &Deliver<PointerUpReceiver, &PointerUpReceiver::OnPointerUp>);
                press_.Reset();
                clickEligible_ = false;
            }
            Send(drag_.Get(), e, &Deliver<DragReceiver, &DragReceiver::OnDragBegin>);
        }
        // A resting pointer sends no moves. The frame that begins the drag also sends its first
        // move if the pointer moved in it.
        if (dragging_ && !(e.delta == Vec2{})) {
            e.dragging = true;
            Send(drag_.Get(), e, &Deliver<DragReceiver, &DragReceiver::OnDrag>);
        }
    }
    lastPosition_ = s.position;
    if (s.released) {
        e.dragging = dragging_;
        Send(press_.Get(), e, &Deliver<PointerUpReceiver, &PointerUpReceiver::OnPointerUp>);
        // The receiver is looked up again from the element under the release, so sliding from one
        // child of a button to another still clicks.
        if (clickEligible_ && click_ && FindReceiver<ClickReceiver>(hitObject) == click_.Get())
            Send(click_.Get(), e, &Deliver<ClickReceiver, &ClickReceiver::OnPointerClick>);
        if (dragging_) Send(drag_.Get(), e, &Deliver<DragReceiver, &DragReceiver::OnDragEnd>);
        // Cleared after the handlers have run, so PressedObject and DraggedObject still answer
        // during them.
        down_ = dragging_ = clickEligible_ = false;
        press_.Reset();
        click_.Reset();
        drag_.Reset();
    }
}

static StandardSystem uiEvents(150, [](Runtime& r) { r.AddSystem(std::make_unique<UIEventSystem>(r)); });

}  // namespace engine
