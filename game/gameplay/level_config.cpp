/*
 * Turns a level's zero-based position into the resource path its asset is loaded by and into the
 * text of its title card, and registers the asset's content fields.
 */
#include "game/gameplay/level_config.h"

#include <cstdint>

#include "engine/core/reflect.h"

namespace game {

std::string LevelConfig::ResourcePath(int32_t chapterIndex, int32_t levelIndex) {
    // Counted from 1 in 64 bits, so that the largest index still names a path.
    return "Chapter " + std::to_string(int64_t{chapterIndex} + 1) + "/Level_" +
           std::to_string(int64_t{levelIndex} + 1);
}

std::string LevelConfig::Title(int32_t chapterIndex, int32_t levelIndex) const {
    std::string title = "Chapter " + std::to_string(int64_t{chapterIndex} + 1) + ", Level " +
                        std::to_string(int64_t{levelIndex} + 1);
    // A level without a name gets a one-line card; chapter 0, level 4 named "Rain" gives "Chapter
    // 1, Level 5" with "Rain" below it.
    return name.empty() ? title : title + "\n" + name;
}

static engine::TypeRegistration<LevelConfig> registration("LevelConfig", [](auto& t) {
    t.Describe("One level (resources/Chapter N/Level_M.json): its name on the title card, its hint and the "
               "template it plays.");
    t.Field("name", &LevelConfig::name);
    t.Field("hint", &LevelConfig::hint);
    // The key "template" is a C++ keyword, so the member has to be named differently.
    t.Field("template", &LevelConfig::levelTemplate);
});

}  // namespace game
