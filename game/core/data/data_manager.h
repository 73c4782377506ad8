#pragma once
// Reads the saved record from the key/value store at boot and writes it back at the save
// points: scene switches, the app being paused, and quitting.

#include <memory>

#include "game/common/singleton/singleton_component.h"
#include "game/core/data/game_data.h"

namespace game {

class DataManager : public SingletonComponent<DataManager> {
public:
    static constexpr const char* Key = "GameData";
    // A stored text that could not be read as it stands (not a record, a value of the wrong type,
    // a level that does not exist) is kept here, so that nothing is lost. Older damaged texts move
    // down to DamagedKey + ".1" (the one before) up to ".3"; an older one still is let go.
    static constexpr const char* DamagedKey = "GameData.damaged";
    static constexpr int OlderDamagedKept = 3;

    void LoadData();
    void SaveData();
    bool IsLoaded() const { return isLoaded; }

    void OnAppPause(bool paused) override;
    void OnAppQuit() override;

private:
    std::shared_ptr<GameData> gameData;
    bool isLoaded = false;
};

}  // namespace game
