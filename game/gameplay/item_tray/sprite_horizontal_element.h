#pragma once
// One entry of the item bar: joins its group when its object becomes active and leaves it when
// it becomes inactive.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"

namespace game {

class SpriteHorizontalGroup;

class SpriteHorizontalElement : public engine::Component {
  public:
    engine::Ref<SpriteHorizontalGroup> group;
    engine::Ref<engine::Transform> myTransform;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;

    // The shown sprite's size at scale 1, times the element's local x scale (all three axes).
    engine::Vec3 GetSize() const;
    // Joins the group's row when the element is missing from it; one already in it stays put.
    void PresetLocalPositionX();
    engine::Transform& MyTransform() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnValidate() override;

  private:
    SpriteHorizontalGroup* Group() const;
};

}  // namespace game
