/*
 * Runs the hint button from three inputs: frame updates, clicks and the ad's reward callback.
 * Updates add up idle time in `count` until it reaches `highlightDelay`, which starts an endless
 * pulse once. A click stops the pulse, then either spends a hint and opens the popup or asks for a
 * rewarded ad. `used` ends the counting for good, and each change of the stock made here is
 * followed by UpdateAmount so that the number and the ad mark match the record.
 */
#include "game/gameplay/ui/button_hint.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "game/core/ads/max_manager.h"
#include "game/core/analytics/firebase_manager.h"
#include "game/core/data/game_data.h"
#include "game/gameplay/level_manager.h"
#include "game/ui/base/ui_manager.h"

namespace game {

namespace {
constexpr const char* kPlacement = "button_hint";
}

void ButtonHint::OnValidate() {
    if (!myRt) myRt = GetComponent<engine::UIRect>();
}

void ButtonHint::Init() {
    const GameData* data = GameData::Instance();
    if (!data) return;
    // The very first level teaches the game without help.
    if (data->CurrentChapterIndex == 0 && data->CurrentLevelIndex == 0) {
        Owner().SetActive(false);
        return;
    }
    FirebaseManager::Instance()->ads_reward_offer("gameplay_hint");
    UpdateAmount();
}

void ButtonHint::UpdateAmount() {
    const GameData* data = GameData::Instance();
    if (!data) return;
    if (amountTmp) amountTmp->SetText(std::to_string(data->HintAmount));
    if (adObj) adObj->SetActive(data->HintAmount == 0);
}

// Because counting stops at the threshold, StartHighlight runs once per countdown. With a delay of
// 10, a count of 9.99 and a frame of 0.02 seconds give 10.01, which starts the pulse, and the next
// frame returns at once.
void ButtonHint::OnUpdate() {
    if (used || count >= highlightDelay) return;
    count += engine::Time::Delta();
    if (count >= highlightDelay) StartHighlight();
}

void ButtonHint::StartHighlight() {
    if (!myRt) {
        engine::log::Error("The hint button has no rectangle to pulse");
        return;
    }
    // With a curve that rises from 0 to 1 and falls back to 0, one cycle takes the scale from 1 to
    // 1.1 and back, so Restart repeats without a jump.
    engine::TweenLocalScale(myRt->GetTransform(), HighlightScale, HighlightDuration)
        .SetEase(animationCurve)
        .SetLoops(-1, engine::LoopType::Restart);
}

void ButtonHint::StopHighlight() {
    if (!myRt) return;
    engine::Transform& t = myRt->GetTransform();
    // The pulse can be cut off at any scale, so the tween is stopped first and the normal size
    // written after it.
    engine::StopTweensOf(t);
    t.SetLocalScale({1, 1, 1});
}

void ButtonHint::ResetCountdown() {
    // A count that has reached the delay is left alone; setting it to 0 would let a second pulse
    // start on top of the first.
    if (!used && count < highlightDelay) count = 0;
}

void ButtonHint::OnClick() {
    StopHighlight();
    GameData* data = GameData::Instance();
    if (!data) return;
    if (data->HintAmount <= 0) {
        MaxManager::Instance()->ShowRewardedAd(
            kPlacement,
            [self = engine::Ref<ButtonHint>(this)] {
                // The button may be gone when the ad pays out, so the callback tests a reference
                // instead of using a bare `this`.
                if (self) self->OnRewarded();
            },
            nullptr);
        return;
    }
    // A level without its configuration has no hint to show: the stock is kept.
    const auto& config = LevelManager::Instance()->LevelConfig();
    if (!config) {
        engine::log::Error("Level config is null");
        return;
    }
    // The stock is above 0 here, and the level's configuration has been checked, so a hint is
    // spent just when there is one to show.
    data->HintAmount -= 1;
    used = true;
    UpdateAmount();
    UIManager::Instance()->OpenPopup(PopupId::Hint, config->hint);
}

void ButtonHint::OnRewarded() {
    GameData* data = GameData::Instance();
    if (!data) return;
    // Set, not added: an ad always leaves exactly one hint.
    data->HintAmount = 1;
    UpdateAmount();
    ResetCountdown();
}

static engine::TypeRegistration<ButtonHint> registration("ButtonHint", [](auto& t) {
    t.Describe("The level's hint button: spends a hint to show the level's hint, or offers a rewarded ad "
               "when none is left.");
    t.Field("count", &ButtonHint::count);
    t.Field("highlightDelay", &ButtonHint::highlightDelay);
    t.Field("myRt", &ButtonHint::myRt);
    t.Field("amountTmp", &ButtonHint::amountTmp);
    t.Field("adObj", &ButtonHint::adObj);
    t.Field("animationCurve", &ButtonHint::animationCurve);
    t.Field("used", &ButtonHint::used);
    t.Op("Init", &ButtonHint::Init);
    t.Op("OnClick", &ButtonHint::OnClick);
    t.Op("ResetCountdown", &ButtonHint::ResetCountdown);
});

}  // namespace game
