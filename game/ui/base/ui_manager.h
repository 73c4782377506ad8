#pragma once
// game/ui/base: what every screen's UI stands on: the manager of its panel and popups (below),
// the bases of panels and popups, and the popups' ids.
//
// The UI of one screen: its main panel, a full-screen input blocker and the popups. Popups are
// loaded from the resources on first use, placed under the popup parent and kept (hidden) for
// the rest of the scene. Each scene brings its own manager, so the registry starts empty there.

#include <any>
#include <cstdint>
#include <unordered_map>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"
#include "game/common/singleton/singleton_component.h"
#include "game/ui/base/panel_base.h"
#include "game/ui/base/popup_base.h"
#include "game/ui/base/popup_id.h"

namespace game {

class UIManager : public SingletonComponent<UIManager> {
  public:
    engine::Ref<PanelBase> panel;
    engine::Ref<engine::UIRect> popupParent;
    engine::Ref<engine::SceneObject> blocker;

    bool HasOpenPopup() const { return popupOpenCount > 0; }
    int32_t PopupOpenCount() const { return popupOpenCount; }

    PanelBase* Panel() const { return panel.Get(); }
    // The panel when it is a T; null otherwise (not an error).
    template <class T>
    T* Panel() const {
        return dynamic_cast<T*>(panel.Get());
    }
    // The panel is shown while the nesting count of hide requests is 0 or less.
    void EnablePanel();
    void DisablePanel();

    bool IsPopupInstantiated(PopupId id) const;
    bool IsPopupOpen(PopupId id) const;
    // The open popup, or null with the error "Need to open popup first: <id>".
    PopupBase* Popup(PopupId id) const;
    // Loads the popup on first use in this scene, then opens it with `args` (opening an open popup
    // opens and counts it again).
    void OpenPopup(PopupId id, const std::any& args = {});

    void OnPopupOpen() { ++popupOpenCount; }
    void OnPopupClose() { --popupOpenCount; }
    // The blocker is shown while the nesting count of requests is above 0.
    void EnableBlocker();
    void DisableBlocker();

    // The back key (a phone's back button, Escape on a desktop), when nothing over the screen
    // took it first and no scene is loading: the top open popup takes it (PopupBase::OnBack);
    // with none open the panel does (PanelBase::OnBack). A popup held open
    // by something else than a popup of this screen (the cheat panel) handles its own.
    void Back();
    // The top open popup: the last open one among the popup parent's children, drawn above the
    // others; null when none is.
    PopupBase* TopPopup() const;
    // Late in the frame, so that what lies over the screen has taken the key in its update.
    void OnLateUpdate() override;

  private:
    friend class PopupBase;  // keeps popupOpenCount with each open and close
    // The panel and the blocker shown or hidden by their counts.
    void ShowPanel();
    void ShowBlocker();
    PopupBase* Instantiated(PopupId id) const;
    PopupBase* Load(PopupId id);

    int32_t blockCount = 0;
    int32_t popupOpenCount = 0;
    int32_t panelDisableCount = 0;
    // Owns nothing: the popups belong to the scene, and a destroyed one reads as absent.
    std::unordered_map<PopupId, engine::Ref<PopupBase>> popupById;
};

}  // namespace game
