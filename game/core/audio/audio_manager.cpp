/*
 * Turns ids into clips through the two maps and plays them on two outputs, one for music and one
 * for sound. Each play method resolves its output and its clip first and gives up, with an error
 * logged, when either is missing. One-shots and timed loops share the sound output, and its loop
 * flag is the only sign that a timed loop is running, so both the next one-shot and the delayed
 * stop consult it.
 */
#include "game/core/audio/audio_manager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "game/common/utils/schedule_utils.h"
#include "game/core/data/game_data.h"

namespace game {

namespace {

// An id without an entry and an entry whose clip is empty end the same way, in an error and null,
// so callers need a single test.
template <class Map, class Id>
const std::shared_ptr<engine::AudioClip>* ClipOf(const Map& map, Id id, const char* kind) {
    const std::shared_ptr<engine::AudioClip>* clip = map.Find(id);
    if (!clip || !*clip) {
        engine::log::Error(std::string("There is no clip for the ") + kind + " " + engine::EnumName(id));
        return nullptr;
    }
    return clip;
}

}  // namespace

engine::AudioSource* AudioManager::Output(const engine::Ref<engine::AudioSource>& source,
                                          const char* which) const {
    if (!source) engine::log::Error(std::string("The audio manager has no ") + which + " output");
    return source.Get();
}

// Clearing the flag is what tells a pending delayed stop that the loop has already ended.
void AudioManager::EndLoop(engine::AudioSource& source) {
    source.SetLoop(false);
    source.Stop();
}

void AudioManager::ToggleAudioSource() {
    const GameData* data = GameData::Instance();
    if (!data) return;
    if (engine::AudioSource* music = Output(musicSource, "music")) music->SetEnabled(data->IsAudioEnabled);
    if (engine::AudioSource* sound = Output(soundSource, "sound")) sound->SetEnabled(data->IsAudioEnabled);
}

void AudioManager::PlayMusic(MusicId id) {
    engine::AudioSource* music = Output(musicSource, "music");
    const auto* clip = ClipOf(musicById, id, "music");
    // Tested only after both lookups, so one call logs a missing output and a missing clip
    // together.
    if (!music || !clip) return;
    music->SetClip(*clip);
    music->Play();
    if (music->IsActiveAndEnabled()) engine::log::Info("music " + engine::EnumName(id));
}

void AudioManager::PlaySound(SoundId id) {
    engine::AudioSource* sound = Output(soundSource, "sound");
    if (!sound) return;
    // Comes before the clip lookup, so even an id without a clip ends a running loop.
    if (sound->Loop()) EndLoop(*sound);
    const auto* clip = ClipOf(soundById, id, "sound");
    if (!clip) return;
    sound->PlayOneShot(*clip);
    if (sound->IsActiveAndEnabled()) engine::log::Info("sound " + engine::EnumName(id));
}

void AudioManager::PlaySound(SoundId id, float duration) {
    engine::AudioSource* sound = Output(soundSource, "sound");
    const auto* clip = ClipOf(soundById, id, "sound");
    if (!sound || !clip) return;
    sound->SetLoop(true);
    sound->SetClip(*clip);
    sound->Play();
    // The task holds a Ref and tests it, since the source may be gone when the delay is over.
    ScheduleUtils::DelayTask(duration, [source = engine::Ref<engine::AudioSource>(sound)] {
        // A one-shot may have ended the loop already; then there is nothing to stop.
        if (source && source->Loop()) EndLoop(*source);
    });
}

static engine::TypeRegistration<AudioManager> registration("AudioManager", [](auto& t) {
    t.Describe("Plays the game's music and sounds by id from its lists of clips (on the core object).");
    t.Field("musicSource", &AudioManager::musicSource);
    t.Field("soundSource", &AudioManager::soundSource);
    t.Field("musicById", &AudioManager::musicById);
    t.Field("soundById", &AudioManager::soundById);
    t.Op("Initialize", &AudioManager::Initialize);
    t.Op("ToggleAudioSource", &AudioManager::ToggleAudioSource);
    t.Op("PlayMusic", &AudioManager::PlayMusic);
    // The name is overloaded, so the cast selects the one-shot form; the timed form is not
    // registered.
    t.Op("PlaySound", static_cast<void (AudioManager::*)(SoundId)>(&AudioManager::PlaySound));
});

}  // namespace game
