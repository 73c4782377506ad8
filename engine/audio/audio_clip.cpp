// Reading the length and format of WAV and OGG Vorbis files (the sound itself is decoded by the
// mixer when it first plays).
#include <cstdint>
#include <cstring>

#include "engine/audio/audio.h"
#include "engine/content/files.h"
#include "engine/core/reflect.h"

namespace engine {

namespace {

// Reads four bytes, lowest first: 44 AC 00 00 gives 44100. Going through unsigned char stops bytes
// from 0x80 up from being sign-extended into the higher bits. The caller must make sure that all
// four bytes lie within the data.
uint32_t Le32(const std::string& d, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(d[at])) |
           (static_cast<uint32_t>(static_cast<unsigned char>(d[at + 1])) << 8) |
           (static_cast<uint32_t>(static_cast<unsigned char>(d[at + 2])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(d[at + 3])) << 24);
}
uint16_t Le16(const std::string& d, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(d[at]) |
                                 (static_cast<unsigned char>(d[at + 1]) << 8));
}

struct Format {
    int sampleRate = 0, channels = 0;
    double seconds = 0;
};

// Walks the RIFF chunks after the 12-byte header, each with a 4-byte id and a 4-byte size, until
// it reaches the sound data. The format chunk must come first, since its byte rate turns the data
// size into seconds: 352800 bytes at 176400 a second give 2.
bool ReadWav(const std::string& d, Format& f) {
    if (d.size() < 12 || d.compare(0, 4, "RIFF") != 0 || d.compare(8, 4, "WAVE") != 0) return false;
    uint32_t byteRate = 0;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= d.size();) {
        uint32_t size = Le32(d, at + 4);
        if (d.compare(at, 4, "fmt ") == 0 && size >= 16 && at + 8 + 16 <= d.size()) {
            f.channels = Le16(d, at + 10);
            f.sampleRate = static_cast<int>(Le32(d, at + 12));
            byteRate = Le32(d, at + 16);
            haveFormat = true;
        } else if (d.compare(at, 4, "data") == 0) {
            if (!haveFormat || byteRate == 0 || f.channels == 0 || f.sampleRate == 0) return false;
            uint64_t available = d.size() - (at + 8);
            // The size is capped at the bytes really present, so a cut-off file or an oversized
            // header value does not stretch the length.
            f.seconds = static_cast<double>(std::min<uint64_t>(size, available)) / byteRate;
            return true;
        }
        at += 8 + size + (size & 1);  // chunks are padded to an even size
    }
    return false;
}

// Takes the channels and rate from the Vorbis identification header and the length from the last
// page, whose granule position counts the samples per channel up to there: 88200 at 44100 Hz give
// 2 seconds.
bool ReadOgg(const std::string& d, Format& f) {
    if (d.size() < 64 || d.compare(0, 4, "OggS") != 0) return false;
    size_t id = d.find("\x01vorbis");
    if (id == std::string::npos || id + 16 > d.size()) return false;
    // The 7-byte marker is followed by a 4-byte version, which puts the channel count at offset 11
    // and the rate at 12.
    f.channels = static_cast<unsigned char>(d[id + 11]);
    f.sampleRate = static_cast<int>(Le32(d, id + 12));
    size_t last = d.rfind("OggS");
    if (f.channels == 0 || f.sampleRate <= 0 || last == std::string::npos || last + 14 > d.size())
        return false;
    uint64_t granule =
        static_cast<uint64_t>(Le32(d, last + 6)) | (static_cast<uint64_t>(Le32(d, last + 10)) << 32);
    f.seconds = static_cast<double>(granule) / f.sampleRate;
    return true;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::string& file, std::string* error) {
    std::string data;
    if (!ReadWholeFile(file, data)) {
        if (error) *error = "cannot be read";
        return nullptr;
    }
    Format f;
    if (!ReadWav(data, f) && !ReadOgg(data, f)) {
        if (error) *error = "is not a WAV or OGG Vorbis sound";
        return nullptr;
    }
    auto c = std::make_shared<AudioClip>();
    c->file_ = file;
    c->length_ = static_cast<float>(f.seconds);
    c->sampleRate_ = f.sampleRate;
    c->channels_ = f.channels;
    return c;
}

// With file_ left empty the mixer finds nothing to decode, while IsPlaying still follows the given
// length.
std::shared_ptr<AudioClip> AudioClip::Make(std::string name, float lengthSeconds) {
    auto c = std::make_shared<AudioClip>();
    c->SetPath(std::move(name));
    c->length_ = lengthSeconds;
    return c;
}

static TypeRegistration<AudioClip> audioClipType("AudioClip", nullptr);

}  // namespace engine
