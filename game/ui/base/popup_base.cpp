/*
 * Shows and hides a popup through its object's active flag and keeps the UI manager's
 * popupOpenCount in step. Open counts, activates, raises, animates and plays the sound in that
 * order, while Close only lowers the count and deactivates.
 */
#include "game/ui/base/popup_base.h"

#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/core/audio/audio_manager.h"
#include "game/ui/base/ui_manager.h"

namespace game {

void PopupBase::Open(const std::any& /*args*/) {
    ++UIManager::Instance()->popupOpenCount;
    Owner().SetActive(true);
    // Last among its siblings: drawn above every other popup.
    if (myTransform)
        myTransform->GetTransform().SetAsLastSibling();
    else
        GetTransform().SetAsLastSibling();
    if (animationGroup) {
        // Puts the elements back to the look for the group's state, since the previous opening
        // left them shown; with state 0 the entry then plays from hidden again.
        animationGroup->Init();
        animationGroup->Forward(nullptr);
    }
    AudioManager::Instance()->PlaySound(SoundId::Popup);
}

void PopupBase::Close() {
    // Lowered on each call without asking IsOpen, so calls must pair with Open.
    --UIManager::Instance()->popupOpenCount;
    Owner().SetActive(false);
}

bool PopupBase::IsOpen() const {
    return Owner().ActiveSelf();
}

static engine::TypeRegistration<PopupBase> registration("PopupBase", [](auto& t) {
    t.Describe("The base of every popup: opening shows it in front of the others and plays its entry "
               "animation and sound.");
    t.Abstract();
    t.Field("myTransform", &PopupBase::myTransform);
    t.Field("animationGroup", &PopupBase::animationGroup);
    t.Op("Close", &PopupBase::Close);
});

}  // namespace game
