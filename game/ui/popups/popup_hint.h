#pragma once
// Shows the level's hint text. Opened without a text it keeps the text it showed last.

#include <any>

#include "engine/core/object.h"
#include "engine/ui/ui_text.h"
#include "game/ui/base/popup_base.h"

namespace game {

class PopupHint : public PopupBase {
  public:
    engine::Ref<engine::UIText> hintTmp;

    // `args` holds the hint as a std::string, or nothing.
    void Open(const std::any& args) override;
    void OnClickClose();
    void OnBack() override { OnClickClose(); }
};

}  // namespace game
