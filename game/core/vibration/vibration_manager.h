#pragma once
// Haptic patterns, played only while the saved record's vibration switch is on.

#include "engine/device/haptics.h"
#include "game/common/singleton/singleton.h"

namespace game {

class VibrationManager : public Singleton<VibrationManager> {
  public:
    void Initialize() { ToggleVibration(); }
    // Sets the haptic library's global switch to the record's IsVibrationEnabled.
    void ToggleVibration();
    // Plays the pattern while IsVibrationEnabled is on; no fallback to a plain vibration.
    void Vibrate(engine::HapticKind type);
};

}  // namespace game
