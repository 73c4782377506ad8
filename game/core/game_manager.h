#pragma once
// The app-level manager of the core object: it asks for the frame rate, keeps the run clock,
// holds the master switch of advertising and the reference canvas rectangle that places the
// medium-rectangle ad, and watches the connection in every scene: the internet popup is up while
// there is none, over whatever the player sees, and goes as soon as it is back.

#include <cstdint>

#include "engine/core/object.h"
#include "engine/device/device.h"
#include "engine/ui/ui_rect.h"
#include "game/common/singleton/singleton_component.h"

namespace game {

class GameManager : public SingletonComponent<GameManager> {
  public:
    static constexpr int32_t TargetFps = 60;

    // Off: no ad is shown, interstitial requests finish at once and rewarded ones succeed at once.
    bool IsEnableAds = true;
    // A switch for development; the game never reads it.
    bool isInternetAvailableEditor = false;
    engine::Ref<engine::UIRect> canvasRt;

    engine::UIRect* CanvasRt() const { return canvasRt.Get(); }
    // The start of the run plus the real time since the app started: changes of the device clock
    // during the run do not move it.
    engine::DateTime Now() const;
    void SetStartupTime(const engine::DateTime& startupTime_) { startupTime = startupTime_; }
    // The network can be reached (mobile data or a local network).
    static bool IsInternetAvailable();

    void OnCreate() override;
    void OnUpdate() override;

  private:
    engine::DateTime startupTime;
};

}  // namespace game
