/*
 * Works out the tray's place from the screen width and the banner's height when the level starts,
 * then sets the height of the two side objects from it. Validation fills in the tray reference
 * from the children.
 */
#include "game/gameplay/level.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/device/device.h"
#include "engine/render/camera.h"
#include "engine/runtime/engine.h"
#include "game/common/extensions/transform_extensions.h"
#include "game/core/ads/max_manager.h"

namespace game::Ingame {

namespace {
constexpr float kSideLift = 2.5f;
}

void Level::OnStart() {
    engine::Transform* tray = itemTransform.Get();
    const engine::Camera* camera = engine::Camera::Main();
    // The sides take their height from the tray, so if this fails they stay where they are too.
    if (!tray || !camera) {
        engine::log::Error("Level '" + Name() + "' needs an item tray and a main camera to place the tray");
        return;
    }
    const engine::Device& device = engine::Engine::Current().GetDevice();
    // Just above the banner, which spans the bottom of the screen.
    const float bannerHeight = MaxManager::Instance()->BannerHeightInPixels();
    // The point is in pixels: a screen 1080 wide with a banner 150 high gives (540, 150), at the
    // depth of the near clip plane.
    tray->SetPosition(camera->ScreenToWorldPoint(
        {static_cast<float>(device.ScreenWidth()) * 0.5f, bannerHeight, camera->NearClipPlane()}));
    // A world height that is written as a local one, which agrees while the sides' parents add no
    // offset or scale in y. A tray at -4 puts them at -1.5.
    float y = tray->Position().y + kSideLift;
    if (engine::Transform* l = left.Get()) TransformExtensions::ChangeLocalPositionY(*l, y);
    if (engine::Transform* r = right.Get()) TransformExtensions::ChangeLocalPositionY(*r, y);
}

void Level::OnValidate() {
    // A tray that is already set is kept.
    if (itemTransform) return;
    const engine::Transform& self = GetTransform();
    // Looks at direct children only, and the last one with the name wins.
    for (size_t i = 0; i < self.ChildCount(); ++i)
        if (engine::Transform* child = self.GetChild(i); child->Owner().Name() == "item")
            itemTransform = child;
}

static engine::TypeRegistration<Level> registration("Ingame.Level", [](auto& t) {
    t.Describe("The root of a level's template: places its item tray at the bottom of the screen, above the "
               "banner.");
    t.Field("itemTransform", &Level::itemTransform);
    t.Field("left", &Level::left);
    t.Field("right", &Level::right);
});

}  // namespace game::Ingame
