/*
 * Plays one pass of fade in, hold and fade out as a routine begun on enable; the pass ends by
 * deactivating its own object, so the next activation starts a new one.
 */
#include "game/core/ads/notice_toast.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"

namespace game {

void NoticeToast::OnEnable() {
    if (!canvasGroup) {
        engine::log::Error("The notice '" + Owner().HierarchyPath() + "' has no canvas group");
        return;
    }
    StartRoutine(Play());
}

engine::Routine NoticeToast::Play() {
    co_await Fade(0, 1, fadeIn);
    co_await engine::WaitRealSeconds(hold);
    co_await Fade(1, 0, fadeOut);
    Owner().SetActive(false);
}

engine::Routine NoticeToast::Fade(float from, float to, float seconds) {
    float elapsed = 0;
    while (elapsed < seconds) {
        // The group is looked up again each frame, so if it goes away midway the write is skipped
        // and the timing runs on.
        if (engine::CanvasGroup* g = canvasGroup.Get())
            g->SetAlpha(engine::Lerp(from, to, elapsed / seconds));
        co_await engine::NextFrame();
        elapsed += engine::Time::UnscaledDelta();
    }
    // The loop stops short of the end: with 0.2 seconds and 0.05-second frames its last write is
    // at 0.75 of the way. This sets the exact end value, also when `seconds` is zero and the loop
    // never runs.
    if (engine::CanvasGroup* g = canvasGroup.Get()) g->SetAlpha(to);
}

static engine::TypeRegistration<NoticeToast> registration("NoticeToast", [](auto& t) {
    t.Describe("A short notice that fades in, stays a moment and fades out whenever its object becomes "
               "active.");
    t.Field("canvasGroup", &NoticeToast::canvasGroup);
    t.Field("fadeIn", &NoticeToast::fadeIn);
    t.Field("hold", &NoticeToast::hold);
    t.Field("fadeOut", &NoticeToast::fadeOut);
});

}  // namespace game
