#pragma once
// A title card that closes by shrinking and fading away. Its further settings (delay, title,
// images and their arrangements) are template data that no behaviour reads yet.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/ui/base/popup_base.h"

namespace game {

struct ImageArrangeConfig {
    float max = 0;
    float min = 0;
    std::vector<engine::Vec2> positions;
};

class PopupLevelTitle : public PopupBase {
  public:
    static constexpr float CloseDuration = 0.5f;

    float delay = 1.5f;
    engine::Ref<engine::UIText> titleText;
    engine::Ref<engine::UIImage> backgroundImage;
    engine::Ref<engine::UIRect> popupTransform;
    std::vector<engine::Ref<engine::UIImage>> images;
    std::vector<engine::Ref<engine::UIRect>> imageTransforms;
    std::vector<ImageArrangeConfig> arrangeConfigs;

    void Open(const std::any& args) override { PopupBase::Open(args); }
    // Shrinks the card and fades its background over 0.5 s, then closes; reopening does not undo either.
    void Close() override;
};

}  // namespace game
