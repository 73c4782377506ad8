#pragma once
// An item the player drags and drops: its collider is off while it is dragged, so that it never
// hides the receiver under it. Sent back, it returns at once to where the drag began. While it is
// dragged it is drawn above everything else of the world, its own pictures in their own order,
// and it goes back to its own sorting orders when the drag ends, before its callback lists run.

#include <cstdint>
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/physics/physics2d.h"
#include "engine/render/sprite.h"
#include "game/gameplay/interactable/sorting.h"

namespace game {

class Draggable : public engine::Component, public IDraggable, public ISorting {
  public:
    int32_t id = 0;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    engine::CallbackList<> onBeginDrag;
    engine::CallbackList<> onEndDrag;
    engine::CallbackList<> onReachReceiver;

    int32_t Id() const { return id; }
    int32_t SortingOrder() const override { return SortingOrderOf(spriteRenderer); }
    engine::Transform& MyTransform() const override;
    engine::Vec3 OriginalPosition() const { return originalPosition; }

    void OnBeginDrag() override;
    void OnEndDrag() override;
    void OnReachReceiver();
    // Back to its own sorting orders when a drag stops without a drop (the input was switched off).
    void LowerBack();

    void OnCreate() override;
    void OnValidate() override { FillSpriteRenderer(spriteRenderer, *this); }

  private:
    void SwitchCollider(bool on);
    void RaiseAboveTheWorld();

    // A picture of the item raised for the drag: its own order, and the one it was given.
    struct Raised {
        engine::Ref<engine::SpriteRenderer> renderer;
        int32_t own = 0;
        int32_t raised = 0;
    };
    std::vector<Raised> raised;

    engine::Vec3 originalPosition;
    engine::Ref<engine::Transform> myTransform;
    engine::Ref<engine::Collider2D> myCollider;
};

}  // namespace game
