#pragma once
// Sound: clips from WAV or OGG (Vorbis) files and the outputs that play them. In a window the
// outputs play through SDL_mixer; headless they are silent and record what was played, which
// tests read through AudioSystem::Recorded().
//
// An output plays its own clip (Play, replacing what it played) and any number of overlapping
// one-shot clips. A disabled output drops play requests and stops when it is disabled.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/runtime.h"

namespace engine {

class AudioClip : public Asset {
  public:
    float Length() const { return length_; }  // seconds
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    const std::string& File() const { return file_; }

    // Reads the sound's length and format from a WAV or OGG file.
    static std::shared_ptr<AudioClip> FromFile(const std::string& file, std::string* error);
    // A clip without a file (tests): silent wherever it plays.
    static std::shared_ptr<AudioClip> Make(std::string name, float lengthSeconds);

    // What the mixer attaches once (the decoded sound).
    mutable std::shared_ptr<void> backendData;

  private:
    float length_ = 0;
    int sampleRate_ = 0, channels_ = 0;
    std::string file_;
};

class AudioSource : public Component {
  public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1;
    bool playOnEnable = false;  // starts its clip whenever it is enabled

    // Plays `clip` from its start, replacing what this output played.
    void Play();
    // Plays a clip once on top of whatever plays.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
    // Stops this output's clip and its one-shots.
    void Stop();
    // Whether this output's own clip is playing (one-shots do not count).
    bool IsPlaying() const;

    bool Loop() const { return loop; }
    void SetLoop(bool l) { loop = l; }
    const std::shared_ptr<AudioClip>& Clip() const { return clip; }
    void SetClip(std::shared_ptr<AudioClip> c) { clip = std::move(c); }

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class AudioSystem;
    const AudioClip* playing_ = nullptr;
    std::shared_ptr<AudioClip> playingHold_;
    double startedAt_ = 0;
    bool playingLoops_ = false;
};

// One line of what the silent output heard.
struct AudioEvent {
    enum class Kind { Play, OneShot, Stop };
    Kind kind = Kind::Play;
    std::string source;  // the output's object path
    std::string clip;    // the clip's content path (or its name)
    bool loop = false;
    float volume = 1;
    double time = 0;  // real seconds since start
};

class AudioSystem final : public EngineSystem {
  public:
    // Where sound goes: SDL_mixer, or nowhere while recording.
    class Output {
      public:
        virtual ~Output() = default;
        virtual void Play(const AudioSource& source, const AudioClip& clip, bool loop, float volume) = 0;
        virtual void PlayOneShot(const AudioSource& source, const AudioClip& clip, float volume) = 0;
        virtual void Stop(const AudioSource& source) = 0;
    };

    explicit AudioSystem(Runtime& runtime);
    ~AudioSystem() override;
    static AudioSystem* Current();

    // Everything played since start, when the output is silent; empty with the mixer.
    const std::vector<AudioEvent>& Recorded() const { return recorded_; }
    void ClearRecorded() { recorded_.clear(); }
    // Recording is on unless switched off (a run that nobody reads it in switches it off).
    void SetRecording(bool on) { recording_ = on; }
    bool IsSilent() const { return output_ == nullptr; }

  private:
    friend class AudioSource;
    void Play(AudioSource& s);
    void PlayOneShot(AudioSource& s, const AudioClip& clip, float volume);
    void Stop(AudioSource& s);
    void Record(AudioEvent::Kind kind, const AudioSource& s, const AudioClip* clip, bool loop, float volume);
    double Now() const;

    Runtime& runtime_;
    std::unique_ptr<Output> output_;
    std::vector<AudioEvent> recorded_;
    bool recording_ = true;
};

// The SDL_mixer output; null (with a warning) when no audio device can be opened.
std::unique_ptr<AudioSystem::Output> MakeMixerOutput();

}  // namespace engine
