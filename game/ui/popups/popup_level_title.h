#pragma once
// The level's title card: opened as the level starts with its title text ("Chapter 1, Level 11"
// and the level's name), it shows for `delay` seconds, then closes by shrinking and fading away.
// It lies over the level without holding it up: it does not count among the open popups, so the
// level takes taps (and the back key goes to the panel) while it shows. Its images and their
// arrangements are template data that no behaviour reads yet.

#include <any>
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

    // `args`: the title text (a std::string), or empty to keep the template's. Schedules the
    // close after `delay` seconds.
    void Open(const std::any& args) override;
    // Shrinks the card and fades its background over 0.5 s, then closes; reopening does not undo
    // either. A second close while the first one runs does nothing.
    void Close() override;

  private:
    bool closing = false;
};

}  // namespace game
