/*
 * Each update sends the pointer to one of three paths: Press, Release or moving the dragged item.
 * Press picks a single component from the topmost object, while Release casts again and tries each
 * item component of that object. The drag lives in isDragging, dragTarget and dragOffset between
 * those calls. Callback lists can destroy items, so references are held across them and tested
 * afterwards.
 */
#include "game/gameplay/interactable/player.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "game/gameplay/interactable/clickable.h"
#include "game/gameplay/interactable/draggable.h"
#include "game/gameplay/interactable/item_shake.h"
#include "game/gameplay/interactable/multiple_receiver.h"
#include "game/gameplay/interactable/receiver.h"
#include "game/gameplay/interactable/sorting.h"
#include "game/gameplay/ui/button_hint.h"
#include "game/ui/base/ui_manager.h"

namespace game {

namespace {
constexpr float kRayLength = 100;
// How far (world units) a dragged item may be from where its drag began and still count as tapped.
constexpr float kTapDistance = 0.2f;
}

Draggable* Player::DragTarget() const {
    return dragTarget.Get();
}

void Player::OnUpdate() {
    // While a popup is open the pointer is not seen at all: nothing moves and a release is missed.
    if (UIManager::Instance()->HasOpenPopup()) return;
    engine::Vec3 pointer = engine::input::PointerPosition();
    if (engine::input::PrimaryPressed()) {
        // Taps on empty space or on receivers are not play.
        if (Press(pointer) && buttonHint) buttonHint->ResetCountdown();
    } else if (engine::input::PrimaryReleased()) {
        // A press that only tapped something began no drag, so its release has nothing to do.
        if (isDragging) Release(pointer);
    } else if (isDragging) {
        Draggable* d = dragTarget.Get();
        engine::Vec3 world;
        if (d && PointerInWorld(pointer, world)) d->MyTransform().SetPosition(world + dragOffset);
    }
}

void Player::OnDisable() {
    if (Draggable* d = dragTarget.Get()) d->LowerBack();
}

ISorting* Player::TopAt(engine::Vec3 screenPoint) {
    return GetTop(Raycast(screenPoint));
}

bool Player::Press(engine::Vec3 pointer) {
    ISorting* top = TopAt(pointer);
    if (!top) return false;
    if (auto* clickable = dynamic_cast<Clickable*>(top)) {
        clickable->OnClick();
        return true;
    }
    if (auto* receiver = dynamic_cast<Receiver*>(top)) {
        ItemShake::Shake(receiver->GetTransform());
        return false;
    }
    if (auto* multiple = dynamic_cast<MultipleReceiver*>(top)) {
        ItemShake::Shake(multiple->GetTransform());
        return false;
    }
    if (auto* draggable = dynamic_cast<Draggable*>(top)) {
        // The drag state is set before OnBeginDrag, so its callbacks already see the drag. They
        // may also destroy the item, so it is tested through the reference afterwards and not
        // through the raw pointer.
        engine::Ref<Draggable> item(draggable);
        isDragging = true;
        dragTarget = item;
        draggable->OnBeginDrag();
        engine::Vec3 world;
        // Keeps the grabbed point under the pointer instead of snapping the item's origin to it.
        // An item at (3, 2) grabbed at (2.5, 2) has offset (0.5, 0); with the pointer at (4, 1) it
        // sits at (4.5, 1).
        if (item && PointerInWorld(pointer, world)) dragOffset = item->MyTransform().Position() - world;
        return true;
    }
    return false;
}

void Player::Release(engine::Vec3 pointer) {
    // The drag is cleared before any callback runs, so the lists see no drag in progress; the
    // local reference carries the item on from here.
    isDragging = false;
    engine::Ref<Draggable> item = dragTarget;
    dragTarget.Reset();
    if (!item) return;
    const int32_t itemId = item->Id();
    // The first component that accepts the id takes the drop, and the loop is left right after its
    // callbacks, since these raw pointers may no longer be valid then.
    for (ISorting* candidate : GetTops(Raycast(pointer))) {
        if (!candidate) continue;
        if (auto* receiver = dynamic_cast<Receiver*>(candidate)) {
            if (!receiver->Accepts(itemId)) continue;
            // The item's own list runs before the receiver's and may destroy the receiver, hence
            // the reference.
            engine::Ref<Receiver> accepted(receiver);
            item->OnReachReceiver();
            if (accepted) accepted->OnReceived();
            return;
        }
        if (auto* multiple = dynamic_cast<MultipleReceiver*>(candidate)) {
            if (!multiple->Accepts(itemId)) continue;
            engine::Ref<MultipleReceiver> accepted(multiple);
            item->OnReachReceiver();
            if (accepted) accepted->OnReceived(itemId);
            return;
        }
    }
    // Dropped where nothing takes it: a drag that went somewhere is refused, a press and release
    // in place is a tap on an item that does nothing by itself.
    const bool moved = (item->MyTransform().Position() - item->OriginalPosition()).Length() > kTapDistance;
    // The distance has to be taken before this call, which sends the item back to its start. A
    // drag of (0.1, 0.1) is about 0.14 long and counts as a tap; one of (0.3, 0) is refused.
    item->OnEndDrag();
    if (!item) return;
    if (moved)
        ItemShake::Refuse(item->MyTransform());
    else
        ItemShake::Shake(item->MyTransform());
}

bool Player::PointerInWorld(engine::Vec3 pointer, engine::Vec3& world) const {
    const engine::Camera* camera = mainCamera.Get();
    if (!camera) {
        engine::log::Error("Player has no camera to see the pointer through");
        return false;
    }
    // The screen depth is the same 0 for the grab and for later moves, so with a still camera it
    // cancels out and the item keeps its own z.
    world = camera->ScreenToWorldPoint({pointer.x, pointer.y, 0});
    return true;
}

const std::vector<engine::RaycastHit2D>& Player::Raycast(engine::Vec3 mousePosition) {
    // The returned list is this shared buffer, valid until the next cast. Without a camera it
    // stays empty, so a press picks nothing and a drop finds no receiver.
    hits.clear();
    const engine::Camera* camera = mainCamera.Get();
    if (!camera) {
        engine::log::Error("Player has no camera to see the pointer through");
        return hits;
    }
    engine::Ray ray = camera->ScreenPointToRay(mousePosition);
    engine::RaycastAll(ray.origin.XY(), ray.direction.XY(), kRayLength, hits);
    return hits;
}

ISorting* Player::GetTop(const std::vector<engine::RaycastHit2D>& found) const {
    ISorting* chosen = nullptr;
    for (const auto& hit : found) {
        if (!hit.collider) continue;
        auto* item = hit.collider->Owner().GetComponent<ISorting>();
        // The strict comparison keeps the earlier hit on a tie: orders 5, 7, 7 choose the second.
        if (item && (!chosen || item->SortingOrder() > chosen->SortingOrder())) chosen = item;
    }
    return chosen;
}

const std::vector<ISorting*>& Player::GetTops(const std::vector<engine::RaycastHit2D>& found) {
    tops.clear();
    for (const auto& hit : found) {
        if (!hit.collider) continue;
        candidates.clear();
        for (const auto& c : hit.collider->Owner().Components())
            if (auto* item = dynamic_cast<ISorting*>(c.get())) candidates.push_back(item);
        if (candidates.empty()) continue;
        // The first item component alone ranks its object. Swapping hands the list over without
        // copying, and the old one is cleared on the next pass.
        if (tops.empty() || candidates.front()->SortingOrder() > tops.front()->SortingOrder())
            tops.swap(candidates);
    }
    return tops;
}

static engine::TypeRegistration<Player> registration("Player", [](auto& t) {
    t.Describe("Turns the pointer into taps, drags and drops on the level's items.");
    t.Field("mainCamera", &Player::mainCamera);
    t.Field("buttonHint", &Player::buttonHint);
});

}  // namespace game
