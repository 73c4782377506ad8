// Reading the length and format of WAV and OGG Vorbis files (the sound itself is decoded when it
// first plays, engine/audio/pcm.h).
#include <cstdint>
#include <cstring>

#include "engine/audio/audio.h"
#include "engine/audio/pcm.h"
#include "engine/content/files.h"
#include "engine/core/reflect.h"

namespace engine {

namespace {

struct Format {
    int sampleRate = 0, channels = 0;
    double seconds = 0;
};

// ReadWavLayout succeeds only with a byte rate above zero, so the division holds: 176400 bytes at
// 88200 bytes per second last 2 seconds.
bool ReadWav(const std::string& d, Format& f) {
    WavLayout w;
    if (!ReadWavLayout(d, w)) return false;
    f.channels = w.channels;
    f.sampleRate = w.sampleRate;
    f.seconds = static_cast<double>(w.dataSize) / w.byteRate;
    return true;
}

// Takes the length without decoding. The identification header gives the channel count 11 bytes
// after its start and the rate in the four bytes after that.
bool ReadOgg(const std::string& d, Format& f) {
    if (d.size() < 64 || d.compare(0, 4, "OggS") != 0) return false;
    size_t id = d.find("\x01vorbis");
    if (id == std::string::npos || id + 16 > d.size()) return false;
    f.channels = static_cast<unsigned char>(d[id + 11]);
    f.sampleRate = static_cast<int>(LittleEndian32(d, id + 12));
    // The last page's granule position, a 64-bit little-endian number 6 bytes into the page,
    // counts the samples per channel up to its end. With 88200 at 44100 Hz the sound lasts 2
    // seconds.
    size_t last = d.rfind("OggS");
    if (f.channels == 0 || f.sampleRate <= 0 || last == std::string::npos || last + 14 > d.size())
        return false;
    uint64_t granule =
        static_cast<uint64_t>(LittleEndian32(d, last + 6)) | (static_cast<uint64_t>(LittleEndian32(d, last + 10)) << 32);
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
    // Each reader fills the format only when it recognises the data, so a failed WAV attempt
    // leaves nothing behind for the OGG one.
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

std::shared_ptr<AudioClip> AudioClip::Make(std::string name, float lengthSeconds) {
    auto c = std::make_shared<AudioClip>();
    // The name stands in as the path, which is what recorded events show. The file name stays
    // empty, and the mixer output plays nothing for such a clip.
    c->SetPath(std::move(name));
    c->length_ = lengthSeconds;
    return c;
}

static TypeRegistration<AudioClip> audioClipType("AudioClip", [](auto& t) {
    t.Describe("A sound file (WAV or OGG), named by its path in the lists of music and sounds.");
});

}  // namespace engine
