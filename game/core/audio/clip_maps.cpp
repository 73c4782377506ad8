/*
 * Registers the two id enums and the two clip maps with the engine's reflection, which lets
 * content name ids as text. The registrations are static objects that do their work during static
 * initialization, so no code has to call them.
 */
#include "game/core/audio/clip_maps.h"

#include "engine/core/reflect.h"

namespace game {

// The names and numbers are written out by hand and must match the enum's declaration; a new id
// has to be added in both places.
static engine::EnumRegistration<MusicId> musicIdEnum("MusicId",
                                                     {{"None", -1}, {"Home", 0}, {"Win", 1}, {"Lose", 2}},
    "A music track of the game, as the audio manager plays it.");
static engine::EnumRegistration<SoundId> soundIdEnum("SoundId", {{"None", -1},
                                                                 {"ClickButton", 0},
                                                                 {"ClickItem", 1},
                                                                 {"Popup", 2},
                                                                 {"False", 3},
                                                                 {"True", 4},
                                                                 {"Refused", 5},
                                                                 {"LevelStart", 6},
                                                                 {"ChapterComplete", 7},
                                                                 {"Collect", 8}},
    "A sound effect of the game, as the audio manager plays it.");

static engine::TypeRegistration<MusicById> musicByIdType("MusicById", [](auto& t) {
    t.Describe("The clip of each music id, as two parallel lists: keys (ids) and values (audio paths).");
    // Both maps go through the same helper, so their stored form stays alike whatever the id type.
    DescribeSerializedDictionary<MusicById>(t);
});
static engine::TypeRegistration<SoundById> soundByIdType("SoundById", [](auto& t) {
    t.Describe("The clip of each sound id, as two parallel lists: keys (ids) and values (audio paths).");
    DescribeSerializedDictionary<SoundById>(t);
});

}  // namespace game
