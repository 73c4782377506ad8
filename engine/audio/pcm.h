#pragma once
// The engine's own sound decoding: a WAV (integer PCM or float) or OGG Vorbis file to samples,
// and samples to the exact format an audio device plays. Nothing here goes through SDL's audio
// conversion, whose converters SDL picks by the processor's features: SDL 2.26 detects those
// without a lock, so several threads asking first at once can leave a run with no converters at
// all, and every sound then fails to convert ("No conversion from source format to float
// available").

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// The unsigned little-endian number of 32 bits at `at` (which has four bytes after it).
uint32_t LittleEndian32(const std::string& bytes, size_t at);

// What a WAV file's format chunk and data chunk say.
struct WavLayout {
    int formatTag = 0;  // 1 integer PCM, 3 float (also from an extensible format's sub-format)
    int channels = 0;
    int sampleRate = 0;
    uint32_t byteRate = 0;
    int bitsPerSample = 0;
    size_t dataOffset = 0;
    size_t dataSize = 0;  // as much of the data chunk as the file holds
};
// Walks a RIFF WAVE file's chunks; false when it has no format and data chunk.
bool ReadWavLayout(const std::string& file, WavLayout& out);

// A sound as interleaved samples from -1 to 1.
struct DecodedSound {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;
    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};
// Decodes a whole WAV or OGG Vorbis file, given as its bytes; false with the reason otherwise.
bool DecodeSound(const std::string& bytes, DecodedSound& out, std::string* error);

enum class SampleType { U8, S8, U16, S16, S32, F32 };
struct PcmFormat {
    int sampleRate = 44100;
    int channels = 2;
    SampleType type = SampleType::S16;
    bool bigEndian = false;
    int BytesPerSample() const;
};
// The sound in `format`: resampled linearly, its channels mapped (mono to every channel, a mix to
// mono, otherwise channel by channel, repeating the source's), clipped to the format's range.
std::vector<uint8_t> ConvertSound(const DecodedSound& sound, const PcmFormat& format);

}  // namespace engine
