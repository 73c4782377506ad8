#include "engine/input/input.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

InputSystem* InputSystem::Current() {
    Runtime* r = Runtime::TryCurrent();
    return r ? r->FindSystem<InputSystem>() : nullptr;
}

Touch* InputSystem::FindTouch(int64_t finger) {
    auto it =
        std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == finger; });
    return it == touches_.end() ? nullptr : &*it;
}

void InputSystem::PrimaryDown(Vec2 at) {
    position_ = at;
    if (held_) return;
    held_ = true;
    pressed_ = true;
}

void InputSystem::PrimaryUp(Vec2 at) {
    position_ = at;
    if (!held_) return;
    held_ = false;
    released_ = true;
}

bool InputSystem::Apply(const InputEvent& e) {
    using K = InputEvent::Kind;
    switch (e.kind) {
        case K::PointerDown:
            if (held_) return false;
            primaryIsTouch_ = false;
            PrimaryDown(e.position);
            return true;
        case K::PointerMove:
            if (!(held_ && primaryIsTouch_)) position_ = e.position;
            return false;
        case K::PointerUp:
            if (!held_ || primaryIsTouch_) return false;
            PrimaryUp(e.position);
            return true;
        case K::Scroll:
            scroll_ += e.scroll;
            return false;
        case K::TouchDown: {
            if (FindTouch(e.finger)) return false;
            touches_.push_back({e.finger, e.position, {}, TouchPhase::Began});
            if (!held_) {
                primaryIsTouch_ = true;
                primaryFinger_ = e.finger;
                PrimaryDown(e.position);
            }
            return true;
        }
        case K::TouchMove: {
            Touch* t = FindTouch(e.finger);
            if (!t) return false;
            t->delta += e.position - t->position;
            t->position = e.position;
            if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
            if (held_ && primaryIsTouch_ && primaryFinger_ == e.finger) position_ = e.position;
            return false;
        }
        case K::TouchUp:
        case K::TouchCancel: {
            Touch* t = FindTouch(e.finger);
            if (!t) return false;
            t->delta += e.position - t->position;
            t->position = e.position;
            t->phase = e.kind == K::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
            if (held_ && primaryIsTouch_ && primaryFinger_ == e.finger) PrimaryUp(e.position);
            return true;
        }
    }
    return false;
}

void InputSystem::BeforeUpdate() {
    pressed_ = released_ = false;
    scroll_ = 0;
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.delta = {};
    }
    size_t used = 0;
    while (used < queue_.size())
        if (Apply(queue_[used++])) break;
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(used));
}

namespace input {

namespace {
const InputSystem* System() {
    return InputSystem::Current();
}
const std::vector<Touch> kNoTouches;
}  // namespace

bool PrimaryPressed() {
    return System() && System()->PrimaryPressed();
}
bool PrimaryReleased() {
    return System() && System()->PrimaryReleased();
}
bool PrimaryHeld() {
    return System() && System()->PrimaryHeld();
}
Vec3 PointerPosition() {
    return System() ? Vec3(System()->PointerPosition()) : Vec3{};
}
float ScrollDelta() {
    return System() ? System()->ScrollDelta() : 0;
}
const std::vector<Touch>& Touches() {
    return System() ? System()->Touches() : kNoTouches;
}

void Push(const InputEvent& event) {
    if (InputSystem* s = InputSystem::Current())
        s->Push(event);
    else
        log::Error("Input was given without a running engine");
}

}  // namespace input

static StandardSystem inputSystem(100, [](Runtime& r) { r.AddSystem(std::make_unique<InputSystem>()); });

}  // namespace engine
