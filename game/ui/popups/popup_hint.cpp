/*
 * Puts the hint passed at opening into the label, and leaves the label alone when none is given.
 */
#include "game/ui/popups/popup_hint.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace game {

void PopupHint::Open(const std::any& args) {
    PopupBase::Open(args);
    if (!args.has_value()) return;
    // The cast matches the exact type: an argument holding a const char* gives null here, so
    // callers must pass a std::string.
    const std::string* hint = std::any_cast<std::string>(&args);
    if (!hint) {
        engine::log::Error("The hint popup was given something other than a text");
        return;
    }
    if (hintTmp)
        hintTmp->SetText(*hint);
    else
        engine::log::Error("The hint popup has no text label");
}

void PopupHint::OnClickClose() {
    Close();
}

static engine::TypeRegistration<PopupHint> registration("PopupHint", [](auto& t) {
    t.Describe("Shows the level's hint text.");
    t.template Base<PopupBase>();
    t.Field("hintTmp", &PopupHint::hintTmp);
    t.Op("OnClickClose", &PopupHint::OnClickClose);
});

}  // namespace game
