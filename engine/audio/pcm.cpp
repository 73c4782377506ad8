/*
 * Turns the bytes of a WAV or OGG Vorbis file into interleaved float samples from -1 to 1, and
 * those into the exact sample type, byte order, channel count and rate of an output. DecodeSound
 * picks the decoder by the first four bytes, and ConvertSound then takes the decoded sound.
 * ReadWavLayout finds the format and the data in a WAV and vouches for the values its callers
 * divide by. The OGG path feeds vorbisfile from memory through read, seek and tell callbacks.
 */
#include "engine/audio/pcm.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

namespace {

uint16_t Le16(const std::string& d, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(d[at]) | (static_cast<unsigned char>(d[at + 1]) << 8));
}

constexpr int kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

bool DecodeWav(const std::string& d, DecodedSound& out, std::string* error) {
    WavLayout w;
    if (!ReadWavLayout(d, w)) {
        if (error) *error = "it is not a WAV sound with a format and its data";
        return false;
    }
    const int bits = w.bitsPerSample;
    const bool integer = w.formatTag == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool floating = w.formatTag == kFloat && (bits == 32 || bits == 64);
    if (!integer && !floating) {
        if (error)
            *error = "it is a WAV of format " + std::to_string(w.formatTag) + " with " + std::to_string(bits) +
                     "-bit samples; only integer PCM of 8 to 32 bits and float are played";
        return false;
    }
    const size_t bytes = static_cast<size_t>(bits / 8);
    // Rounds down to whole frames, so that a cut-off last frame is dropped: 1002 bytes of 16-bit
    // stereo give 501 values, 250 frames and so 500 samples.
    const size_t count = w.dataSize / bytes / static_cast<size_t>(w.channels) * static_cast<size_t>(w.channels);
    out.sampleRate = w.sampleRate;
    out.channels = w.channels;
    out.samples.resize(count);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(d.data()) + w.dataOffset;
    for (size_t i = 0; i < count; ++i, p += bytes) {
        float v = 0;
        if (floating && bits == 32) {
            // Built by shifts, the value does not depend on the byte order of the machine; the
            // copy then takes the same bits as a float.
            uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
            std::memcpy(&v, &u, sizeof v);
        } else if (floating) {
            uint64_t u = 0;
            for (int b = 7; b >= 0; --b) u = (u << 8) | p[b];
            double dv;
            std::memcpy(&dv, &u, sizeof dv);
            v = static_cast<float>(dv);
        } else if (bits == 8) {
            v = (static_cast<float>(p[0]) - 128.0f) / 128.0f;  // 8-bit WAV samples are unsigned
        } else {
            // Little-endian two's complement of 2 to 4 bytes, read into the top of 32 bits.
            uint32_t u = 0;
            // Aligning to the top puts the sign in bit 31 for every width, so one divisor serves
            // them all. For 16 bits the shifts are 16 and 24: the sample 0x4000 becomes
            // 0x40000000, which is 0.5.
            for (size_t b = 0; b < bytes; ++b) u |= static_cast<uint32_t>(p[b]) << (8 * (4 - bytes + b));
            v = static_cast<float>(static_cast<double>(static_cast<int32_t>(u)) / 2147483648.0);
        }
        // Float files can hold values beyond 1, infinities or NaN. Clamping would let NaN through,
        // and the rounding to integers in ConvertSound needs finite input.
        out.samples[i] = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    }
    return true;
}

// The file's bytes as vorbisfile's source.
struct MemorySource {
    // Not owned: the string must outlive the decoder that reads from it.
    const std::string* data;
    size_t at = 0;
};
// Hands out whole items only: with 10 bytes left, a request for 5 items of 4 bytes copies 8 bytes
// and returns 2. The end of the data gives 0. The subtraction cannot wrap, because neither reading
// nor seeking moves the position past the end.
size_t MemoryRead(void* into, size_t size, size_t count, void* source) {
    auto* m = static_cast<MemorySource*>(source);
    size_t n = size == 0 ? 0 : std::min(count, (m->data->size() - m->at) / size);
    std::memcpy(into, m->data->data() + m->at, n * size);
    m->at += n * size;
    return n;
}
int MemorySeek(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<MemorySource*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->at)
                                                                   : static_cast<ogg_int64_t>(m->data->size());
    ogg_int64_t to = base + offset;
    // A seek outside the data fails and leaves the position as it was; exactly at the end is
    // allowed.
    if (to < 0 || to > static_cast<ogg_int64_t>(m->data->size())) return -1;
    m->at = static_cast<size_t>(to);
    return 0;
}
long MemoryTell(void* source) {
    return static_cast<long>(static_cast<MemorySource*>(source)->at);
}

bool DecodeOgg(const std::string& d, DecodedSound& out, std::string* error) {
    MemorySource source{&d};
    OggVorbis_File vf;
    // The null entry is the close callback: there is nothing to close, since the bytes belong to
    // the caller.
    const ov_callbacks callbacks{MemoryRead, MemorySeek, nullptr, MemoryTell};
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) {
        if (error) *error = "it is not an OGG Vorbis sound";
        return false;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    bool ok = info && info->channels > 0 && info->rate > 0;
    if (ok) {
        out.sampleRate = static_cast<int>(info->rate);
        out.channels = info->channels;
        out.samples.clear();
    }
    // Runs until a read returns no frames or the stream fails. After a failure the output still
    // holds the frames decoded so far, so callers must go by the returned value.
    for (int section = 0; ok;) {
        float** pcm = nullptr;
        long frames = ov_read_float(&vf, &pcm, 4096, &section);
        if (frames == 0) break;
        const vorbis_info* now = ov_info(&vf, section);
        if (frames < 0 || !now || now->channels != out.channels) {
            ok = false;  // a damaged stream, or a chained one whose channels change
            break;
        }
        // Vorbisfile gives one array per channel; the samples are stored frame by frame, with the
        // channels side by side.
        for (long f = 0; f < frames; ++f)
            for (int c = 0; c < out.channels; ++c) {
                float v = pcm[c][f];
                out.samples.push_back(std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f);
            }
    }
    // Needed after failure as well as success, since the open succeeded and the decoder holds
    // memory.
    ov_clear(&vf);
    if (!ok && error) *error = "its OGG Vorbis stream is damaged";
    return ok;
}

// Takes the bytes from the lowest up: 0x1234 in two bytes is stored as 34 12, or as 12 34 when
// big-endian.
void Put(uint8_t* at, uint32_t value, int bytes, bool bigEndian) {
    for (int b = 0; b < bytes; ++b)
        at[bigEndian ? bytes - 1 - b : b] = static_cast<uint8_t>((value >> (8 * b)) & 0xFF);
}

}  // namespace

// The caller makes sure that four bytes exist at the position. The casts to unsigned char keep a
// byte of 0x80 or more from being sign-extended over the higher ones.
uint32_t LittleEndian32(const std::string& d, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(d[at])) |
           (static_cast<uint32_t>(static_cast<unsigned char>(d[at + 1])) << 8) |
           (static_cast<uint32_t>(static_cast<unsigned char>(d[at + 2])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(d[at + 3])) << 24);
}

// Walks the chunks up to the first data chunk, skipping those it does not need; the format must
// come before the data. Success means that the byte rate, channel count and sample rate are above
// zero and that the data range lies inside the string. After a failure the layout may be partly
// filled.
bool ReadWavLayout(const std::string& d, WavLayout& w) {
    if (d.size() < 12 || d.compare(0, 4, "RIFF") != 0 || d.compare(8, 4, "WAVE") != 0) return false;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= d.size();) {
        const uint32_t size = LittleEndian32(d, at + 4);
        if (d.compare(at, 4, "fmt ") == 0 && size >= 16 && at + 8 + 16 <= d.size()) {
            w.formatTag = Le16(d, at + 8);
            w.channels = Le16(d, at + 10);
            w.sampleRate = static_cast<int>(LittleEndian32(d, at + 12));
            w.byteRate = LittleEndian32(d, at + 16);
            w.bitsPerSample = Le16(d, at + 22);
            if (w.formatTag == kExtensible && size >= 40 && at + 8 + 40 <= d.size())
                w.formatTag = Le16(d, at + 8 + 24);  // the sub-format's first two bytes
            haveFormat = true;
        } else if (d.compare(at, 4, "data") == 0) {
            if (!haveFormat || w.byteRate == 0 || w.channels == 0 || w.sampleRate <= 0) return false;
            w.dataOffset = at + 8;
            // A header may claim more data than the file holds, as in a truncated file; the size
            // is then cut to what is there.
            w.dataSize = std::min<size_t>(size, d.size() - w.dataOffset);
            return true;
        }
        at += 8 + static_cast<size_t>(size) + (size & 1);  // chunks are padded to an even size
    }
    return false;
}

bool DecodeSound(const std::string& bytes, DecodedSound& out, std::string* error) {
    // Everything without the OGG mark goes to the WAV decoder, so empty or unknown input fails
    // with the WAV message.
    if (bytes.compare(0, 4, "OggS") == 0) return DecodeOgg(bytes, out, error);
    return DecodeWav(bytes, out, error);
}

// Must agree with what each case in ConvertSound writes, because the write pointer advances by
// this size.
int PcmFormat::BytesPerSample() const {
    switch (type) {
        case SampleType::U8:
        case SampleType::S8:
            return 1;
        case SampleType::U16:
        case SampleType::S16:
            return 2;
        case SampleType::S32:
        case SampleType::F32:
            return 4;
    }
    return 2;
}

// Resamples by linear interpolation. An empty result means there was nothing to convert or a rate
// or channel count was not above zero.
std::vector<uint8_t> ConvertSound(const DecodedSound& sound, const PcmFormat& format) {
    const size_t inFrames = sound.Frames();
    if (inFrames == 0 || sound.sampleRate <= 0 || format.sampleRate <= 0 || format.channels <= 0) return {};
    // Rounds up so that the tail is kept: 3 frames from 44100 to 48000 Hz come to 3.27 and give 4.
    const size_t outFrames = static_cast<size_t>(
        (static_cast<uint64_t>(inFrames) * static_cast<uint64_t>(format.sampleRate) +
         static_cast<uint64_t>(sound.sampleRate) - 1) /
        static_cast<uint64_t>(sound.sampleRate));
    const int inChannels = sound.channels, outChannels = format.channels, bytes = format.BytesPerSample();
    std::vector<uint8_t> out(outFrames * static_cast<size_t>(outChannels) * static_cast<size_t>(bytes));
    const double step = static_cast<double>(sound.sampleRate) / format.sampleRate;
    // One source channel's value between two frames.
    auto at = [&](size_t frame, float t, int channel) {
        // The last frame has no successor and is paired with itself, which holds its value instead
        // of reading past the end.
        const size_t next = std::min(frame + 1, inFrames - 1);
        const float a = sound.samples[frame * static_cast<size_t>(inChannels) + static_cast<size_t>(channel)];
        const float b = sound.samples[next * static_cast<size_t>(inChannels) + static_cast<size_t>(channel)];
        return a + (b - a) * t;
    };
    uint8_t* p = out.data();
    for (size_t i = 0; i < outFrames; ++i) {
        // Multiplied afresh for each frame, so rounding errors do not add up over a long sound.
        // From 22050 to 44100 Hz the step is 0.5, and output frame 3 lies halfway between source
        // frames 1 and 2.
        const double position = static_cast<double>(i) * step;
        const size_t frame = std::min(static_cast<size_t>(position), inFrames - 1);
        const float t = static_cast<float>(position - static_cast<double>(frame));
        for (int c = 0; c < outChannels; ++c, p += bytes) {
            float v = 0;
            if (inChannels == 1) {
                v = at(frame, t, 0);
            } else if (outChannels == 1) {
                for (int s = 0; s < inChannels; ++s) v += at(frame, t, s);
                // Averaged rather than summed, so that mixing down to one channel stays within -1
                // to 1.
                v /= static_cast<float>(inChannels);
            } else {
                // Source channels repeat when the output has more: stereo on six channels goes 0,
                // 1, 0, 1, 0, 1. When it has fewer, the surplus source channels are left out.
                v = at(frame, t, c % inChannels);
            }
            v = std::clamp(v, -1.0f, 1.0f);
            switch (format.type) {
                case SampleType::U8:
                    *p = static_cast<uint8_t>(std::lround(v * 127.0f) + 128);
                    break;
                case SampleType::S8:
                    *p = static_cast<uint8_t>(static_cast<int8_t>(std::lround(v * 127.0f)));
                    break;
                case SampleType::U16:
                    // Unsigned types are centred on half their range: -1, 0 and 1 become 1, 32768
                    // and 65535.
                    Put(p, static_cast<uint32_t>(std::lround(v * 32767.0f) + 32768), 2, format.bigEndian);
                    break;
                case SampleType::S16:
                    Put(p, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0f))), 2,
                        format.bigEndian);
                    break;
                case SampleType::S32:
                    // Scaled as a double because a float cannot hold 2147483647; it would round up
                    // to 2147483648, and full volume would overflow the 32-bit integer.
                    Put(p, static_cast<uint32_t>(static_cast<int32_t>(std::llround(static_cast<double>(v) * 2147483647.0))),
                        4, format.bigEndian);
                    break;
                case SampleType::F32: {
                    uint32_t u;
                    std::memcpy(&u, &v, sizeof u);
                    Put(p, u, 4, format.bigEndian);
                    break;
                }
            }
        }
    }
    return out;
}

}  // namespace engine
