#pragma once
// The settings popup with the sound switch, and the medium-rectangle ad at its point. The
// switch takes effect at once on both audio outputs and is kept in the record, which the next
// scene switch, pause or quit saves.

#include <any>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"
#include "game/ui/base/popup_base.h"

namespace game {

class PopupSettings : public PopupBase {
  public:
    // Shown while the sound is off.
    engine::Ref<engine::SceneObject> offGo;
    engine::Ref<engine::UIRect> mrecPoint;

    void Open(const std::any& args) override;
    void OnClickAudio();
    // Closes the popup and takes the medium rectangle away with it.
    void OnClickClose();
    void OnBack() override { OnClickClose(); }

  private:
    void Reload();
};

}  // namespace game
