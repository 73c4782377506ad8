// The SDL_mixer output: each audio output plays its own clip on a channel of its own and its
// one-shots on free channels.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>

#include "engine/audio/audio.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// Tracks which mixer channels each source started, so that Stop can halt its clip and its
// one-shots together. The source's address serves only as a key and is never dereferenced here.
class MixerOutput final : public AudioSystem::Output {
  public:
    MixerOutput() = default;
    ~MixerOutput() override {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void Play(const AudioSource& source, const AudioClip& clip, bool loop, float volume) override {
        Mix_Chunk* chunk = Chunk(clip);
        if (!chunk) return;
        auto& channels = channels_[&source];
        // Halting the old clip first gives its channel back, so the new one can start even when
        // the others are busy.
        if (channels.main >= 0) Mix_HaltChannel(channels.main);
        channels.main = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        // A channel keeps its volume for the next sound played on it, so the volume is set on each
        // play.
        if (channels.main >= 0) Mix_Volume(channels.main, Volume(volume));
    }

    void PlayOneShot(const AudioSource& source, const AudioClip& clip, float volume) override {
        Mix_Chunk* chunk = Chunk(clip);
        if (!chunk) return;
        int channel = Mix_PlayChannel(-1, chunk, 0);
        if (channel < 0) return;  // every channel busy: the shot is dropped
        Mix_Volume(channel, Volume(volume));
        auto& shots = channels_[&source].shots;
        std::erase_if(shots, [](int c) { return Mix_Playing(c) == 0; });
        shots.push_back(channel);
    }

    void Stop(const AudioSource& source) override {
        auto it = channels_.find(&source);
        if (it == channels_.end()) return;
        if (it->second.main >= 0) Mix_HaltChannel(it->second.main);
        for (int c : it->second.shots) Mix_HaltChannel(c);
        channels_.erase(it);
    }

  private:
    struct Channels {
        int main = -1;
        std::vector<int> shots;
    };
    // Maps 0 to 1 onto SDL_mixer's 0 to 128, so 0.5 gives 64. The clamp matters below zero too,
    // since a negative value makes Mix_Volume only query.
    static int Volume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME); }
    // Decodes a clip on first use and stores the chunk in it, so that sources playing the same
    // clip share one copy, released by Mix_FreeChunk with the last reference. A failure is not
    // stored, so the next play tries and logs again.
    static Mix_Chunk* Chunk(const AudioClip& clip) {
        if (!clip.backendData) {
            if (clip.File().empty()) return nullptr;
            Mix_Chunk* chunk = Mix_LoadWAV(clip.File().c_str());
            if (!chunk) {
                log::Error("The sound '" + clip.Path() + "' cannot be decoded: " + Mix_GetError());
                return nullptr;
            }
            clip.backendData = std::shared_ptr<Mix_Chunk>(chunk, Mix_FreeChunk);
        }
        return static_cast<Mix_Chunk*>(clip.backendData.get());
    }
    std::map<const AudioSource*, Channels> channels_;
};

}  // namespace

std::unique_ptr<AudioSystem::Output> MakeMixerOutput() {
    // A machine without a sound card makes the audio driver print its search to stderr.
    log::ForeignOutputToFile driverNoise;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log::Warning(std::string("No sound: the audio device cannot be opened (") + SDL_GetError() + ")");
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);
    // The 32 channels are shared by all sources, for clips and one-shots alike; when they are all
    // busy, a new sound is dropped.
    Mix_AllocateChannels(32);
    return std::make_unique<MixerOutput>();
}

}  // namespace engine
