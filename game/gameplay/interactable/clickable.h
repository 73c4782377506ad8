#pragma once
// An item the player taps. Unless it is an arrow it refuses taps while the item bar is full.

#include "engine/core/callback_list.h"
#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "game/gameplay/interactable/sorting.h"

namespace game {

class SpriteHorizontalGroup;

class Clickable : public engine::Component, public ISorting {
  public:
    bool isArrow = false;
    bool isPlaySound = true;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    engine::CallbackList<> onClick;

    int32_t SortingOrder() const override { return SortingOrderOf(spriteRenderer); }
    void OnClick();

    void OnValidate() override { FillSpriteRenderer(spriteRenderer, *this); }

  private:
    const SpriteHorizontalGroup* ItemBar();

    // The scene's item bar, found when first needed.
    engine::Ref<SpriteHorizontalGroup> group;
};

}  // namespace game
