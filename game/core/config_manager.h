#pragma once
// The game's configuration that is not saved: levels per chapter and advertising settings.

#include <cstdint>
#include <vector>

#include "game/common/singleton/singleton_component.h"

namespace game {

class ConfigManager : public SingletonComponent<ConfigManager> {
public:
    bool IsAOAOnSwitch = true;
    int32_t IsAOAOnOpen = 2;
    float InterstitialCapping = 15;
    // One entry per chapter: its number of levels.
    std::vector<int32_t> LevelAmount;

    // A fresh copy that callers may change.
    std::vector<int32_t> LevelAmountClone() const { return LevelAmount; }
};

}  // namespace game
