#pragma once
// One level button of the chapter list: the level's number on the look of its status (passed,
// current, locked). A locked level's button is disabled; the current level pulses.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/tween/curve.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"

namespace game {

class Chapter;

// A level's status in the chapter list, an index into a level's looks.
enum class LevelStatus : int32_t { Passed = 0, Current = 1, Locked = 2 };

class Level : public engine::Component {
  public:
    engine::Ref<Chapter> chapter;
    engine::Ref<engine::UIRect> myRt;  // what pulses
    engine::Ref<engine::UIText> levelTmp;
    engine::Ref<engine::UIButton> button;
    engine::Ref<engine::UIImage> bgImage;
    engine::AnimationCurve curve;  // the pulse's easing
    // The looks of the statuses 0, 1 and 2.
    std::vector<std::shared_ptr<engine::Sprite>> bgSprites;

    int32_t Index() const { return index; }
    // Shows the level `index` (counted from 0) with the look of `status` (0 to 2); an enabled
    // button below 2, and a pulse without end at 1, which runs until the scene switch stops it.
    void Init(int32_t index, int32_t status);
    void Select();
    void OnSelected();
    void OnDeselected();

  private:
    void SetLook(int32_t status);

    int32_t index = 0;
};

}  // namespace game
