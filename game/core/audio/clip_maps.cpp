#include "game/core/audio/clip_maps.h"

#include "engine/core/reflect.h"

namespace game {

static engine::EnumRegistration<MusicId> musicIdEnum("MusicId",
                                                     {{"None", -1}, {"Home", 0}, {"Win", 1}, {"Lose", 2}});
static engine::EnumRegistration<SoundId> soundIdEnum("SoundId", {{"None", -1},
                                                                 {"ClickButton", 0},
                                                                 {"ClickItem", 1},
                                                                 {"Popup", 2},
                                                                 {"False", 3},
                                                                 {"True", 4},
                                                                 {"Refused", 5},
                                                                 {"LevelStart", 6},
                                                                 {"ChapterComplete", 7},
                                                                 {"Collect", 8}});

static engine::TypeRegistration<MusicById> musicByIdType("MusicById",
                                                         DescribeSerializedDictionary<MusicById>);
static engine::TypeRegistration<SoundById> soundByIdType("SoundById",
                                                         DescribeSerializedDictionary<SoundById>);

}  // namespace game
