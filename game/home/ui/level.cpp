/*
 * Draws one level button from a number and a status, and passes its click on to the chapter. Init
 * sets the label, look, enabled state and pulse; Select sends the stored index to the Chapter,
 * which answers through OnSelected and OnDeselected. Those two change just the background, so a
 * pulse begun in Init goes on.
 */
#include "game/home/ui/level.h"

#include <string>

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "game/home/ui/chapter.h"

namespace game {

namespace {

constexpr float kPulseScale = 1.1f;
constexpr float kPulseSeconds = 1;

}  // namespace

void Level::SetLook(int32_t status) {
    // The status is the position in `bgSprites`, so the list needs three sprites in the order of
    // LevelStatus; a position outside it is an index error, even with no image set.
    const std::shared_ptr<engine::Sprite>& look = engine::At(bgSprites, status);
    if (bgImage)
        bgImage->SetSprite(look);
    else
        engine::log::Error("The level button has no background image");
}

void Level::Init(int32_t index_, int32_t status) {
    index = index_;
    if (levelTmp)
        levelTmp->SetText(std::to_string(static_cast<int64_t>(index) + 1));
    else
        engine::log::Error("The level button has no label");
    SetLook(status);
    // Passed (0) and Current (1) lie below Locked (2), so both can be clicked and a locked level
    // cannot.
    if (button)
        button->SetInteractable(status < static_cast<int32_t>(LevelStatus::Locked));
    else
        engine::log::Error("The level button has no button");
    if (status != static_cast<int32_t>(LevelStatus::Current)) return;
    if (!myRt) {
        engine::log::Error("The level button has nothing to pulse");
        return;
    }
    // The -1 repeats the pulse without end, each cycle taking one second.
    engine::TweenLocalScale(myRt->GetTransform(), kPulseScale, kPulseSeconds).SetEase(curve).SetLoops(-1);
}

void Level::Select() {
    if (chapter)
        chapter->SelectLevel(index);
    else
        engine::log::Error("The level button has no chapter");
}

void Level::OnSelected() {
    SetLook(static_cast<int32_t>(LevelStatus::Current));
}

void Level::OnDeselected() {
    SetLook(static_cast<int32_t>(LevelStatus::Passed));
}

static engine::TypeRegistration<Level> registration("Level", [](auto& t) {
    t.Describe("One level button of the chapter list: the level's number on the look of its status (passed, "
               "current, locked).");
    t.Field("chapter", &Level::chapter);
    t.Field("myRt", &Level::myRt);
    t.Field("levelTmp", &Level::levelTmp);
    t.Field("button", &Level::button);
    t.Field("bgImage", &Level::bgImage);
    t.Field("curve", &Level::curve);
    t.Field("bgSprites", &Level::bgSprites);
    t.Op("Select", &Level::Select);
});

}  // namespace game
