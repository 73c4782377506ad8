#pragma once
// One level's configuration asset: its name (shown on the level's title card), its hint and the
// template copied into the game scene.

#include <memory>
#include <string>

#include "engine/content/content.h"
#include "engine/core/asset.h"

namespace game {

class LevelConfig : public engine::Asset {
  public:
    std::string name;
    std::string hint;
    std::shared_ptr<engine::Template> levelTemplate;  // "template" in content

    // "Chapter {c + 1}/Level_{l + 1}": the resource path of chapter c, level l (both from 0).
    static std::string ResourcePath(int32_t chapterIndex, int32_t levelIndex);
    // What the title card shows: "Chapter {c + 1}, Level {l + 1}", and the name on a line below.
    std::string Title(int32_t chapterIndex, int32_t levelIndex) const;
};

}  // namespace game
