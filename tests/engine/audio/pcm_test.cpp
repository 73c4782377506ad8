// The engine's own decoding of sounds into the audio device's format, and the mixer output that
// plays them where SDL's audio conversion cannot.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/pcm.h"
#include "engine/content/files.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

const fs::path kGameAudio = fs::path(TRINKIT_SOURCE_CONTENT) / "audio";

TEST(Pcm, TheGamesSoundsDecodeWholeAtTheirOwnRate) {
    int decoded = 0;
    for (const auto& entry : fs::directory_iterator(kGameAudio)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::string bytes, error;
        ASSERT_TRUE(ReadWholeFile(entry.path(), bytes));
        auto clip = AudioClip::FromFile(entry.path().string(), &error);
        ASSERT_TRUE(clip) << error;
        DecodedSound sound;
        ASSERT_TRUE(DecodeSound(bytes, sound, &error)) << error;
        EXPECT_EQ(sound.sampleRate, clip->SampleRate());
        EXPECT_EQ(sound.channels, clip->Channels());
        EXPECT_NEAR(static_cast<double>(sound.Frames()) / sound.sampleRate, clip->Length(), 0.01);
        float loudest = 0;
        for (float s : sound.samples) loudest = std::max(loudest, std::fabs(s));
        EXPECT_GT(loudest, 0.05f);  // not silence
        ++decoded;
    }
    EXPECT_GE(decoded, 8);
}

TEST(Pcm, ASoundIsWrittenInTheDevicesFormat) {
    // Two mono frames: full scale up, then half down.
    DecodedSound sound{.sampleRate = 100, .channels = 1, .samples = {1.0f, -0.5f}};
    struct Case {
        const char* what;
        PcmFormat format;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"signed 16 bits, stereo", {100, 2, SampleType::S16, false}, {0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0xC0, 0x00, 0xC0}},
        {"signed 16 bits, big-endian", {100, 1, SampleType::S16, true}, {0x7F, 0xFF, 0xC0, 0x00}},
        {"unsigned 8 bits", {100, 1, SampleType::U8, false}, {255, 64}},
        {"signed 32 bits", {100, 1, SampleType::S32, false}, {0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0xC0}},
        {"float", {100, 1, SampleType::F32, false}, {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xBF}},
        // Twice the rate: the frame between the two lies halfway, the last holds.
        {"resampled", {200, 1, SampleType::S8, false}, {127, 32, 0xC0, 0xC0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ConvertSound(sound, c.format), c.bytes) << c.what;
    // Stereo to mono is the mix of both.
    DecodedSound stereo{.sampleRate = 100, .channels = 2, .samples = {1.0f, 0.0f}};
    EXPECT_EQ(ConvertSound(stereo, {100, 1, SampleType::S8, false}), (std::vector<uint8_t>{64}));
}

TEST(Pcm, AWavOfAnotherKindOrNoSoundIsRefusedWithItsReason) {
    std::string error;
    DecodedSound sound;
    EXPECT_FALSE(DecodeSound(std::string("RIFF\x04\0\0\0WAVE", 12), sound, &error));
    EXPECT_EQ(error, "it is not a WAV sound with a format and its data");
    EXPECT_FALSE(DecodeSound("OggS and then nothing that decodes", sound, &error));
    EXPECT_EQ(error, "it is not an OGG Vorbis sound");
}

// Where SDL's processor detection has lost its race, SDL converts no sound at all; every sound
// of the game is still decoded for the device. The helper tries the race once per run.
TEST(MixerOutput, DecodesEverySoundWhereSdlHasNoAudioConverters) {
    const std::string helper = std::string(TRINKIT_HELPER_DIR) + "/sounds_without_sdl_converters";
    for (int attempt = 0; attempt < 400; ++attempt) {
        std::string output;
        FILE* p = popen(("'" + helper + "' '" + kGameAudio.string() + "' 2>&1").c_str(), "r");
        ASSERT_TRUE(p);
        std::array<char, 512> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) output.append(buf.data(), n);
        int status = pclose(p);
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (code == 77) continue;
        EXPECT_EQ(code, 0) << output;
        return;
    }
    GTEST_SKIP() << "SDL's processor detection never lost its race here";
}

}  // namespace
}  // namespace engine
