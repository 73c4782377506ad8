/*
 * Checks audio clips and sources without real sound files. Helpers assemble just enough WAV and
 * OGG bytes for a clip to read its length, rate and channels, and the fixture writes them to a
 * temporary content folder. Playback is judged by stepping time, asking a source whether it plays,
 * and reading the events the audio system recorded. Those events are checked by position, so the
 * order of the calls in a test matters.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/audio/audio.h"
#include "engine/content/resources.h"
#include "engine/core/scene_object.h"
#include "engine/testing/testing.h"

namespace engine {
namespace {

// Writes the low byte first, as both file formats store their numbers: Le(22050, 4) gives the
// bytes 22 56 00 00 in hex.
std::string Le(uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// A PCM WAV of 16-bit samples: `seconds` of silence.
std::string Wav(int rate, int channels, double seconds) {
    // 22050 Hz, one channel and 2 bytes a sample make 44100 bytes a second; 0.25 s is then 11025
    // bytes of data.
    uint32_t byteRate = static_cast<uint32_t>(rate * channels * 2);
    std::string data(static_cast<size_t>(byteRate * seconds), '\0');
    std::string fmt = Le(1, 2) + Le(static_cast<uint32_t>(channels), 2) + Le(static_cast<uint32_t>(rate), 4) +
                      Le(byteRate, 4) + Le(static_cast<uint32_t>(channels * 2), 2) + Le(16, 2);
    // The size field says 3 but the chunk takes 4 bytes, so a reader that skips by the bare size
    // lands one byte early and misses "fmt ".
    std::string body = "WAVE" + std::string("LIST") + Le(3, 4) + "abc" + '\0' +  // an odd chunk, padded
                       "fmt " + Le(16, 4) + fmt + "data" + Le(static_cast<uint32_t>(data.size()), 4) + data;
    return "RIFF" + Le(static_cast<uint32_t>(body.size()), 4) + body;
}

// The pages of an OGG Vorbis file that carry what the clip reads: the identification header
// and a last page whose granule position counts the samples.
std::string Ogg(int rate, int channels, uint64_t samples) {
    // The page announces one segment of 30 bytes: 7 for the packet type and "vorbis", 4 for the
    // version, 1 for the channels, 4 for the rate and 14 zero bytes. If the packet changes, the 30
    // must follow.
    std::string first = "OggS" + std::string(1, '\0') + std::string(1, 2) + std::string(20, '\0') +
                        std::string(1, 1) + std::string(1, 30) + "\x01vorbis" + Le(0, 4) +
                        std::string(1, static_cast<char>(channels)) + Le(static_cast<uint32_t>(rate), 4) +
                        std::string(14, '\0');
    // Le takes 32 bits, so the 64-bit sample count goes out as two halves, the low one first. For
    // the music file it is 132300, which at 44100 Hz is 3 s.
    std::string last = "OggS" + std::string(1, '\0') + std::string(1, 4) +
                       Le(static_cast<uint32_t>(samples), 4) + Le(static_cast<uint32_t>(samples >> 32), 4) +
                       std::string(16, '\0');
    // The filler keeps the last page from following the first directly, so a reader has to look
    // for it.
    return first + std::string(40, 'x') + last;
}

class AudioTest : public ::testing::Test {
  protected:
    static testing::HarnessOptions Options(const testing::TempDir& dir) {
        testing::HarnessOptions o;
        o.openStore = false;
        o.contentDirs = {dir.Path()};
        return o;
    }
    AudioTest() {
        dir.Write("sounds/click.wav", Wav(22050, 1, 0.25));
        dir.Write("sounds/music.ogg", Ogg(44100, 2, 44100 * 3));
        dir.Write("sounds/broken.wav", "RIFF....WAVEjunk");
    }
    AudioSource& Source(const char* name) { return SceneObject::Create(name)->AddComponent<AudioSource>(); }
    const std::vector<AudioEvent>& Heard() { return AudioSystem::Current()->Recorded(); }

    testing::TempDir dir;
    // Takes the path of dir, so the two members must keep this order.
    testing::Harness h{Options(dir)};
};

TEST_F(AudioTest, ClipsReadTheirLengthFromWavAndOgg) {
    auto click = h.GetEngine().GetResources().Load<AudioClip>("sounds/click.wav");
    ASSERT_NE(click, nullptr);
    EXPECT_NEAR(click->Length(), 0.25f, 1e-4);
    EXPECT_EQ(click->SampleRate(), 22050);
    EXPECT_EQ(click->Channels(), 1);
    auto music = h.GetEngine().GetResources().Load<AudioClip>("sounds/music.ogg");
    ASSERT_NE(music, nullptr);
    EXPECT_NEAR(music->Length(), 3, 1e-4);
    EXPECT_EQ(music->Channels(), 2);

    h.Log().Clear();
    EXPECT_EQ(h.GetEngine().GetResources().Load<AudioClip>("sounds/broken.wav"), nullptr);
    EXPECT_TRUE(h.Log().ContainsSubstring("not a WAV or OGG"));
}

TEST_F(AudioTest, PlayReplacesAndOneShotsOverlap) {
    AudioSource& music = Source("music");
    music.clip = AudioClip::Make("home", 2);
    music.loop = true;
    music.Play();
    EXPECT_TRUE(music.IsPlaying());
    h.StepSeconds(5);
    EXPECT_TRUE(music.IsPlaying());  // looping
    // "home" is still looping here; the next Play replaces it, and the four events checked below
    // include no Stop for it.
    music.SetClip(AudioClip::Make("win", 1));
    music.SetLoop(false);
    music.Play();

    AudioSource& sounds = Source("sounds");
    auto click = AudioClip::Make("click", 0.1f);
    sounds.PlayOneShot(click);
    sounds.PlayOneShot(click, 0.5f);
    EXPECT_FALSE(sounds.IsPlaying());  // one-shots are not the output's own clip
    h.StepSeconds(1.1);
    EXPECT_FALSE(music.IsPlaying());  // the win clip ended

    const auto& heard = Heard();
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0].kind, AudioEvent::Kind::Play);
    EXPECT_EQ(heard[0].clip, "home");
    EXPECT_TRUE(heard[0].loop);
    EXPECT_EQ(heard[1].clip, "win");
    EXPECT_NEAR(heard[1].time, 5, 0.02);
    EXPECT_EQ(heard[2].kind, AudioEvent::Kind::OneShot);
    EXPECT_EQ(heard[3].kind, AudioEvent::Kind::OneShot);
    EXPECT_FLOAT_EQ(heard[3].volume, 0.5f);
    EXPECT_EQ(heard[3].source, "sounds");
}

TEST_F(AudioTest, ADisabledOutputDropsRequestsAndStopsWhenDisabled) {
    AudioSource& s = Source("sounds");
    s.clip = AudioClip::Make("loop", 1);
    s.loop = true;
    s.Play();
    s.SetEnabled(false);
    EXPECT_FALSE(s.IsPlaying());
    s.Play();
    s.PlayOneShot(AudioClip::Make("click", 0.1f));
    EXPECT_FALSE(s.IsPlaying());
    ASSERT_EQ(Heard().size(), 2u);
    // The Stop comes from disabling the source; the two requests made after it left no trace in
    // the list.
    EXPECT_EQ(Heard()[1].kind, AudioEvent::Kind::Stop);

    s.SetEnabled(true);
    s.PlayOneShot(AudioClip::Make("click", 0.1f));
    // The third event is the one-shot: enabling alone does not start the loop again.
    EXPECT_EQ(Heard().size(), 3u);
    s.Stop();  // nothing of its own plays: no stop line
    EXPECT_EQ(Heard().size(), 3u);
}

TEST_F(AudioTest, AnOutputFromContentMayStartWhenEnabled) {
    SceneObject* o = h.Spawn(R"({"name": "music", "components": [
        {"type": "AudioSource", "clip": "sounds/click.wav", "loop": true, "volume": 0.8, "playOnEnable": true}]})");
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(Heard().size(), 1u);
    EXPECT_EQ(Heard()[0].clip, "sounds/click.wav");
    EXPECT_FLOAT_EQ(Heard()[0].volume, 0.8f);
    EXPECT_TRUE(o->GetComponent<AudioSource>()->IsPlaying());
}

}  // namespace
}  // namespace engine
