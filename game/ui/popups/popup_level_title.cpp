/*
 * Shows the card, then closes it on a timer with a shrink and a fade. Open and Close balance the
 * count of open popups around the base class: OnPopupClose comes after the base open, OnPopupOpen
 * before the base close. The closing flag, reset by Open, makes a second Close during the fade
 * return at once, and the end of the fade is what finishes the close.
 */
#include "game/ui/popups/popup_level_title.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_tweens.h"
#include "game/common/utils/schedule_utils.h"
#include "game/core/audio/audio_manager.h"
#include "game/ui/base/ui_manager.h"

namespace game {

void PopupLevelTitle::Open(const std::any& args) {
    PopupBase::Open(args);
    AudioManager::Instance()->PlaySound(SoundId::LevelStart);
    // Shown, but not counted: the pointer input of the level goes on while the card shows.
    UIManager::Instance()->OnPopupClose();
    closing = false;
    // Arguments that hold no string leave the label's text as it is, without an error.
    if (const std::string* title = std::any_cast<std::string>(&args)) {
        std::string line = *title;
        // Keeps the log entry on one line: "Chapter 1, Level 11", a line break and a name become
        // one line with a space between. The label gets the title with its break.
        std::replace(line.begin(), line.end(), '\n', ' ');
        engine::log::Info("level title: " + line);
        if (titleText)
            titleText->text = *title;
        else
            engine::log::Error("The level-title popup has no title text");
    }
    // The popup may be gone or already closed when the delay has passed, so the reference and
    // IsOpen are both tested when the timer fires.
    ScheduleUtils::DelayTask(delay, [self = engine::Ref<PopupLevelTitle>(this)] {
        if (self && self->IsOpen()) self->Close();
    });
}

void PopupLevelTitle::Close() {
    if (closing) return;
    closing = true;
    // The base close uncounts it, as every popup; this one was never counted.
    auto finish = [this] {
        UIManager::Instance()->OnPopupOpen();
        PopupBase::Close();
    };
    if (popupTransform) engine::TweenLocalScale(popupTransform->GetTransform(), 0.0f, CloseDuration);
    if (!backgroundImage) {
        // Nothing to wait for: close at once rather than stay open.
        engine::log::Error("The level-title popup has no background image");
        finish();
        return;
    }
    // The fade carries the completion, not the shrink, which has the same length. The finish
    // lambda holds a bare this, so the reference is tested before it is called.
    engine::TweenAlpha(*backgroundImage, 0, CloseDuration)
        .OnComplete([self = engine::Ref<PopupLevelTitle>(this), finish] {
            if (self) finish();
        });
}

static engine::TypeRegistration<ImageArrangeConfig> arrangeType("ImageArrangeConfig", [](auto& t) {
    t.Describe("Where the title card's images may be placed, and their size range (template data that "
               "nothing reads yet).");
    t.Field("max", &ImageArrangeConfig::max);
    t.Field("min", &ImageArrangeConfig::min);
    t.Field("positions", &ImageArrangeConfig::positions);
});

static engine::TypeRegistration<PopupLevelTitle> registration("PopupLevelTitle", [](auto& t) {
    t.Describe("The level's title card: the chapter, level and name, shown for a moment as the level "
               "starts.");
    t.template Base<PopupBase>();
    t.Field("delay", &PopupLevelTitle::delay);
    t.Field("titleText", &PopupLevelTitle::titleText);
    t.Field("backgroundImage", &PopupLevelTitle::backgroundImage);
    t.Field("popupTransform", &PopupLevelTitle::popupTransform);
    t.Field("images", &PopupLevelTitle::images);
    t.Field("imageTransforms", &PopupLevelTitle::imageTransforms);
    t.Field("arrangeConfigs", &PopupLevelTitle::arrangeConfigs);
});

}  // namespace game
