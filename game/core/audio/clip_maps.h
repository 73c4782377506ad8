#pragma once
// The audio manager's clip of each music and sound id, stored in content as two parallel lists:
//   "musicById": { "keys": ["Home", "Win"], "values": ["audio/music_home.ogg", "audio/music_win.ogg"] }

#include <memory>

#include "engine/audio/audio.h"
#include "game/common/serialized_dictionary/serialized_dictionary.h"
#include "game/core/audio/audio_ids.h"

namespace game {

class MusicById : public SerializedDictionary<MusicId, std::shared_ptr<engine::AudioClip>> {};

class SoundById : public SerializedDictionary<SoundId, std::shared_ptr<engine::AudioClip>> {};

}  // namespace game
