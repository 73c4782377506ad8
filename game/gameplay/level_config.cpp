#include "game/gameplay/level_config.h"

#include "engine/reflect.h"

namespace game {

std::string LevelConfig::ResourcePath(int32_t chapterIndex, int32_t levelIndex) {
    return "Chapter " + std::to_string(chapterIndex + 1) + "/Level_" + std::to_string(levelIndex + 1);
}

static engine::TypeRegistration<LevelConfig> registration("LevelConfig", [](auto& t) {
    t.Field("hint", &LevelConfig::hint);
    t.Field("template", &LevelConfig::levelTemplate);
});

}  // namespace game
