#pragma once
// Scrolls the picture of a UI image on and on: every frame `speed` × the frame time is added to
// the image's texture offset (fractions of the picture; the picture repeats). The offset belongs
// to the image alone, so other images showing the same picture stay still.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class UIImage;
}

namespace game {

class ParallaxBackground : public engine::Component {
  public:
    engine::Ref<engine::UIImage> image;
    engine::Vec2 speed{1, 1};

    void OnUpdate() override;

  private:
    bool reportedMissing = false;
};

}  // namespace game
