// The SDL_mixer output: each audio output plays its own clip on a channel of its own and its
// one-shots on free channels. The mixer takes the device's own format, and every clip is decoded
// by the engine into exactly that format (engine/audio/pcm.h), so that no sound goes through
// SDL's audio conversion.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>
#include <optional>

#include "engine/audio/audio.h"
#include "engine/audio/pcm.h"
#include "engine/content/files.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// A clip's sound in the mixer's format, and the mixer's chunk over it.
struct DecodedChunk {
    std::vector<uint8_t> pcm;
    Mix_Chunk* chunk = nullptr;
    ~DecodedChunk() {
        if (chunk) Mix_FreeChunk(chunk);  // stops it where it plays; the samples are ours
    }
};

class MixerOutput final : public AudioSystem::Output {
  public:
    explicit MixerOutput(PcmFormat format) : format_(format) {}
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

    struct Channels {
        int main = -1;
        std::vector<int> shots;
    };
    static int Volume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME); }
    Mix_Chunk* Chunk(const AudioClip& clip) const {
        if (!clip.backendData) {
            if (clip.File().empty()) return nullptr;
            std::string bytes, error;
            DecodedSound sound;
            if (!ReadWholeFile(clip.File(), bytes)) error = "the file cannot be read";
            else DecodeSound(bytes, sound, &error);
            auto decoded = std::make_shared<DecodedChunk>();
            if (error.empty()) decoded->pcm = ConvertSound(sound, format_);
            if (error.empty() && decoded->pcm.empty()) error = "it holds no sound";
            if (error.empty()) {
                decoded->chunk = Mix_QuickLoad_RAW(decoded->pcm.data(), static_cast<Uint32>(decoded->pcm.size()));
                if (!decoded->chunk) error = Mix_GetError();
            }
            if (!error.empty()) {
                log::Error("The sound '" + clip.Path() + "' cannot be decoded: " + error);
                return nullptr;
            }
            clip.backendData = std::move(decoded);
        }
        return static_cast<DecodedChunk*>(clip.backendData.get())->chunk;
    }

  private:
    PcmFormat format_;
    std::map<const AudioSource*, Channels> channels_;
};

// The mixer's format as the engine writes it; none for a format it does not know.
std::optional<PcmFormat> FormatOf(int rate, Uint16 format, int channels) {
    PcmFormat f;
    f.sampleRate = rate;
    f.channels = channels;
    f.bigEndian = SDL_AUDIO_ISBIGENDIAN(format) != 0;
    switch (format) {
        case AUDIO_U8: f.type = SampleType::U8; break;
        case AUDIO_S8: f.type = SampleType::S8; break;
        case AUDIO_U16LSB: case AUDIO_U16MSB: f.type = SampleType::U16; break;
        case AUDIO_S16LSB: case AUDIO_S16MSB: f.type = SampleType::S16; break;
        case AUDIO_S32LSB: case AUDIO_S32MSB: f.type = SampleType::S32; break;
        case AUDIO_F32LSB: case AUDIO_F32MSB: f.type = SampleType::F32; break;
        default: return std::nullopt;
    }
    if (rate <= 0 || channels <= 0) return std::nullopt;
    return f;
}

}  // namespace

std::unique_ptr<AudioSystem::Output> MakeMixerOutput() {
    // SDL finds the processor's features on first use without a lock; asked first by several
    // threads at once (the sprite rasterisers) it can keep a set without SSE2 for the whole run,
    // with which SDL has no audio converters at all. Asked here first, on the main thread, before
    // the renderer and its threads exist.
    (void)SDL_HasSSE2();
    // A machine without a sound card makes the audio driver print its search to stderr.
    log::ForeignOutputToFile driverNoise;
    // Any format the device prefers: the clips are decoded into it, and SDL converts nothing.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, SDL_AUDIO_ALLOW_ANY_CHANGE) != 0) {
        log::Warning(std::string("No sound: the audio device cannot be opened (") + SDL_GetError() + ")");
        return nullptr;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    std::optional<PcmFormat> pcm = FormatOf(rate, format, channels);
    if (!pcm) {
        log::Warning("No sound: the audio device plays a format the engine does not write (" + std::to_string(format) +
                     ", " + std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz)");
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(32);
    return std::make_unique<MixerOutput>(*pcm);
}

}  // namespace engine
