/*
 * Runs one screen's UI from three counts and a map of loaded popups. Panel and blocker requests
 * change a count, from which ShowPanel or ShowBlocker then sets the visibility, so nested requests
 * must be balanced. OpenPopup reuses the popup registered for an id, or has Load create it under
 * popupParent, and then calls its Open. The back key is polled in the late update, and
 * popupOpenCount decides whether a popup or the panel is considered for it.
 */
#include "game/ui/base/ui_manager.h"

#include <string>

#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/runtime/engine.h"
#include "game/core/scene/load_scene_manager.h"

namespace game {

void UIManager::EnablePanel() {
    --panelDisableCount;
    ShowPanel();
}

void UIManager::DisablePanel() {
    ++panelDisableCount;
    ShowPanel();
}

void UIManager::ShowPanel() {
    // After two DisablePanel calls the count is 2, so the first EnablePanel (1) leaves the panel
    // hidden and the second (0) shows it.
    if (panel) panel->Owner().SetActive(panelDisableCount < 1);
    else engine::log::Error("The UI manager has no panel");
}

void UIManager::EnableBlocker() {
    ++blockCount;
    ShowBlocker();
}

void UIManager::DisableBlocker() {
    --blockCount;
    ShowBlocker();
}

void UIManager::ShowBlocker() {
    if (blocker) blocker->SetActive(blockCount > 0);
    else engine::log::Error("The UI manager has no blocker");
}

// Gives null both for an id that was never loaded and for an entry whose popup has been destroyed,
// so OpenPopup loads afresh in either case.
PopupBase* UIManager::Instantiated(PopupId id) const {
    auto it = popupById.find(id);
    return it == popupById.end() ? nullptr : it->second.Get();
}

bool UIManager::IsPopupInstantiated(PopupId id) const {
    return Instantiated(id) != nullptr;
}

bool UIManager::IsPopupOpen(PopupId id) const {
    PopupBase* popup = Instantiated(id);
    return popup && popup->IsOpen();
}

PopupBase* UIManager::Popup(PopupId id) const {
    if (IsPopupOpen(id)) return Instantiated(id);
    engine::log::Error("Need to open popup first: " + engine::EnumName(id));
    return nullptr;
}

PopupBase* UIManager::TopPopup() const {
    if (!popupParent) return nullptr;
    const engine::Transform& parent = popupParent->GetTransform();
    // Open moves a popup to the last place among its siblings, so the first open one met from the
    // end is on top. With 3 children the index takes 2, 1 and 0; with none the body is skipped.
    for (size_t i = parent.ChildCount(); i-- > 0;) {
        PopupBase* popup = parent.GetChild(i)->GetComponent<PopupBase>();
        if (popup && popup->IsOpen()) return popup;
    }
    return nullptr;
}

void UIManager::Back() {
    // A scene switch on its way: the screen is going, and the transition covers it. A popup of
    // it takes the key no more than the panel does: the chapter list's back would show its ads
    // again over the next scene.
    if (LoadSceneManager::HasInstance() && LoadSceneManager::Instance()->IsLoading()) return;
    if (popupOpenCount > 0) {
        if (PopupBase* top = TopPopup()) top->OnBack();
        // Leaves even when TopPopup found nothing: OnPopupOpen can raise the count without a popup
        // under the parent, and the panel must not act on the key then.
        return;
    }
    // A panel hidden by DisablePanel does not get the key either.
    if (panel && panel->Owner().ActiveInHierarchy()) panel->OnBack();
}

void UIManager::OnLateUpdate() {
    if (engine::input::TakeBack()) Back();
}

PopupBase* UIManager::Load(PopupId id) {
    std::string path = "Popup" + engine::EnumName(id);
    if (!popupParent) {
        engine::log::Error("The UI manager has no popup parent to open " + path + " under");
        return nullptr;
    }
    auto definition = engine::Engine::Current().GetResources().LoadResource<engine::Template>(path);
    if (!definition) {
        engine::log::Error("The popup " + path + " could not be loaded");
        return nullptr;
    }
    // Root() is read right after this, so a template without roots has to be turned away first.
    if (definition->Roots().empty()) {
        engine::log::Error("The popup " + path + " has no root object");
        return nullptr;
    }
    // Checked on the template, before anything is instantiated, so that a wrong resource leaves no
    // stray object under the popup parent.
    if (!definition->Root().GetComponent<PopupBase>()) {
        engine::log::Error("The popup " + path + " has no popup component at its root");
        return nullptr;
    }
    engine::SceneObject* copy = engine::Instantiate(*definition, &popupParent->GetTransform());
    PopupBase* popup = copy->GetComponent<PopupBase>();
    // Registers the copy for later opens and replaces an entry whose popup is gone.
    popupById[id] = popup;
    return popup;
}

void UIManager::OpenPopup(PopupId id, const std::any& args) {
    PopupBase* popup = Instantiated(id);
    // A failed load has logged its reason and registered nothing, so the next call for the same id
    // tries again.
    if (!popup) popup = Load(id);
    if (popup) popup->Open(args);
}

// EnumName's text goes into the resource path in Load, where Win becomes PopupWin, so a value's
// name has to match its resource.
static engine::EnumRegistration<PopupId> popupIdEnum("PopupId", {{"None", -1},
                                                                 {"Win", 0},
                                                                 {"Lose", 1},
                                                                 {"Chapters", 2},
                                                                 {"Settings", 3},
                                                                 {"CollectItem", 4},
                                                                 {"LevelTitle", 5},
                                                                 {"Hint", 6},
                                                                 {"ConfirmBackHome", 7},
                                                                 {"Internet", 8},
                                                                 {"ChapterComplete", 9}},
    "A popup of the game, as the UI manager opens it.");

static engine::TypeRegistration<UIManager> registration("UIManager", [](auto& t) {
    t.Describe("The UI of one screen: its main panel, the input blocker and the popups, loaded on first "
               "use.");
    t.Field("panel", &UIManager::panel);
    t.Field("popupParent", &UIManager::popupParent);
    t.Field("blocker", &UIManager::blocker);
    t.Op("EnablePanel", &UIManager::EnablePanel);
    t.Op("DisablePanel", &UIManager::DisablePanel);
    t.Op("OnPopupOpen", &UIManager::OnPopupOpen);
    t.Op("OnPopupClose", &UIManager::OnPopupClose);
    t.Op("EnableBlocker", &UIManager::EnableBlocker);
    t.Op("DisableBlocker", &UIManager::DisableBlocker);
});

}  // namespace game
