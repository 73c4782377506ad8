/*
 * Carries play and stop requests from sound components to the one audio system of the current
 * runtime. An AudioSource checks that it may play, finds the system through AudioSystem::Current
 * and hands itself over; the system then writes the source's playing state and forwards the
 * request to its output. Without an output it appends an event to a list instead. Whether a source
 * is playing is worked out from its start time and clip length, never asked of the output.
 */
#include "engine/audio/audio.h"

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"

namespace engine {

// ---- the system -----------------------------------------------------------------------------

AudioSystem::AudioSystem(Runtime& runtime) : runtime_(runtime) {
    runtime.Get<Resources>().RegisterLoader({".wav", ".ogg"}, typeid(AudioClip),
                                           [](const std::filesystem::path& file, const std::string&,
                                              const TypeInfo&, ReadContext& ctx) -> std::shared_ptr<Asset> {
                                               std::string error;
                                               auto c = AudioClip::FromFile(file.string(), &error);
                                               if (!c) ctx.Error(error);
                                               return c;
                                           });
    // MakeMixerOutput may also return null, so a run in a window without a usable device ends up
    // silent and recording, just like a headless one.
    if (!runtime.Facts().headless) output_ = MakeMixerOutput();
}

AudioSystem::~AudioSystem() = default;

AudioSystem* AudioSystem::Current() {
    Runtime* r = Runtime::TryCurrent();
    return r ? r->FindSystem<AudioSystem>() : nullptr;
}

double AudioSystem::Now() const {
    return runtime_.GetClock().Realtime();
}

void AudioSystem::Record(AudioEvent::Kind kind, const AudioSource& s, const AudioClip* clip, bool loop,
                         float volume) {
    if (output_ || !recording_) return;
    recorded_.push_back(
        {kind, s.Owner().HierarchyPath(), clip ? clip->Path() : std::string(), loop, volume, Now()});
}

void AudioSystem::Play(AudioSource& s) {
    // The hold shares ownership, so playing_ stays valid for IsPlaying even if the source's clip
    // is replaced while it sounds. The clip must not be null here; AudioSource::Play checks that.
    s.playingHold_ = s.clip;
    s.playing_ = s.clip.get();
    s.startedAt_ = Now();
    s.playingLoops_ = s.loop;
    Record(AudioEvent::Kind::Play, s, s.playing_, s.loop, s.volume);
    if (output_) output_->Play(s, *s.clip, s.loop, s.volume);
}

void AudioSystem::PlayOneShot(AudioSource& s, const AudioClip& clip, float volume) {
    Record(AudioEvent::Kind::OneShot, s, &clip, false, volume);
    if (output_) output_->PlayOneShot(s, clip, volume);
}

void AudioSystem::Stop(AudioSource& s) {
    // Must be read before playing_ is cleared, or no Stop event would ever be recorded. The output
    // is told to stop in either case, because one-shots may still sound after the source's own
    // clip has ended.
    bool wasPlaying = s.IsPlaying();
    s.playing_ = nullptr;
    s.playingHold_.reset();
    if (wasPlaying) Record(AudioEvent::Kind::Stop, s, nullptr, false, 0);
    if (output_) output_->Stop(s);
}

static StandardSystem audioSystem(500, [](Runtime& r) { r.AddSystem(std::make_unique<AudioSystem>(r)); });

// ---- the outputs ----------------------------------------------------------------------------

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) return;  // a disabled output drops requests
    if (!clip) {
        log::Warning("The audio output of '" + Owner().HierarchyPath() + "' has no clip to play");
        return;
    }
    if (AudioSystem* s = AudioSystem::Current()) s->Play(*this);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!IsActiveAndEnabled() || !oneShot) return;
    // The two volumes multiply: a source at 0.5 with a scale of 0.5 plays the shot at 0.25. The
    // source's playing state is left alone.
    if (AudioSystem* s = AudioSystem::Current()) s->PlayOneShot(*this, *oneShot, volume * volumeScale);
}

void AudioSource::Stop() {
    if (AudioSystem* s = AudioSystem::Current()) s->Stop(*this);
}

// A clip that does not loop counts as playing for its length in real time: one of 2 seconds
// started at 10 plays until just before 12. Without a current system the answer is false.
bool AudioSource::IsPlaying() const {
    if (!playing_) return false;
    if (playingLoops_ && loop) return true;
    AudioSystem* s = AudioSystem::Current();
    return s && s->Now() - startedAt_ < playing_->Length();
}

void AudioSource::OnEnable() {
    // The clip is checked here so that enabling a source without one does not log the warning in
    // Play.
    if (playOnEnable && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

static TypeRegistration<AudioSource> audioSourceType("AudioSource", [](auto& t) {
    t.Describe("A sound output on an object: plays its own clip, and one-shot clips on top of it.");
    t.Field("clip", &AudioSource::clip);
    t.Field("loop", &AudioSource::loop);
    t.Field("volume", &AudioSource::volume);
    t.Field("playOnEnable", &AudioSource::playOnEnable);
    t.Op("Play", &AudioSource::Play);
    t.Op("Stop", &AudioSource::Stop);
});

}  // namespace engine
