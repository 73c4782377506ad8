#pragma once
// A settings asset with one advertising switch.

#include "game/common/singleton/singleton_asset.h"

namespace game {

class GameSettings : public SingletonAsset<GameSettings> {
public:
    bool IsEnableAds = true;
};

}  // namespace game
