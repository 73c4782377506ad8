#pragma once
// One music track at a time on the music output and overlapping sound effects on the sound
// output; both outputs follow the sound switch of the saved record. What is heard (an output
// that is on) is logged as an information line, "music Win" or "sound Popup".

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "game/common/singleton/singleton_component.h"
#include "game/core/audio/clip_maps.h"

namespace game {

class AudioManager : public SingletonComponent<AudioManager> {
  public:
    engine::Ref<engine::AudioSource> musicSource;
    engine::Ref<engine::AudioSource> soundSource;
    MusicById musicById;
    SoundById soundById;

    void Initialize() { ToggleAudioSource(); }
    // Enables both outputs when the record's IsAudioEnabled is on, disables both otherwise.
    void ToggleAudioSource();
    // Replaces the playing track with the clip of `id`, from its start.
    void PlayMusic(MusicId id);
    // Plays the clip of `id` once on top of other sounds; ends a timed loop first.
    void PlaySound(SoundId id);
    // Loops the clip of `id` for `duration` seconds (a one-shot in between ends it early).
    void PlaySound(SoundId id, float duration);

  private:
    engine::AudioSource* Output(const engine::Ref<engine::AudioSource>& source, const char* which) const;
    static void EndLoop(engine::AudioSource& source);
};

}  // namespace game
