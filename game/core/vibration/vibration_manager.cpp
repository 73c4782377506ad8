/*
 * Both methods read the switch afresh from the saved record, and with no record neither of them
 * touches the haptic library.
 */
#include "game/core/vibration/vibration_manager.h"

#include "game/core/data/game_data.h"

namespace game {

void VibrationManager::ToggleVibration() {
    if (const GameData* data = GameData::Instance()) engine::haptics::SetEnabled(data->IsVibrationEnabled);
}

void VibrationManager::Vibrate(engine::HapticKind type) {
    const GameData* data = GameData::Instance();
    if (data && data->IsVibrationEnabled) engine::haptics::Play(type);
}

}  // namespace game
