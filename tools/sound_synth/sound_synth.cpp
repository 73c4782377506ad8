// Makes the game's music (OGG Vorbis) and sound effects (16-bit WAV) from a few soft synthesised
// voices, so that the content needs no recorded audio. Deterministic: the same files every run.
//   sound_synth OUTPUT_FOLDER

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Renders short note lists into mono float buffers at 22050 samples a second and writes three
// pieces as OGG and five effects as WAV. Each piece function starts with an empty buffer, mixes
// voices into it with AddTone or AddSweep, and calls Normalize last, because overlapping voices
// add up to a peak that is not known before. The writers take the finished buffer. No random
// numbers or clock are used, which keeps the output repeatable.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<float>;

// MIDI note 69 is 440 Hz and 12 steps double the frequency, so 60 gives about 261.6 Hz.
double NoteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A soft voice: a sine with a little of its octave and fifth, shaped by attack and decay.
void AddTone(Samples& out, double start, double length, int midi, double gain, double attack = 0.01,
             double decay = 3.0, double brightness = 0.25) {
    double hz = NoteHz(midi);
    auto first = static_cast<size_t>(start * kRate);
    auto count = static_cast<size_t>(length * kRate);
    // The buffer only grows, and new samples start at zero, so voices can be added in any order
    // and overlap by summing.
    if (out.size() < first + count) out.resize(first + count);
    for (size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / kRate;
        // The decay runs during the attack too: an attack of 0.25 s with decay 0.4 peaks near
        // exp(-0.1), about 0.9, not 1.
        double env = std::min(1.0, t / attack) * std::exp(-decay * t);
        double release = std::min(1.0, (length - t) / 0.03);  // no click at the end
        double phase = 2 * kPi * hz * t;
        double v =
            std::sin(phase) + brightness * std::sin(2 * phase) + brightness * 0.4 * std::sin(3 * phase);
        out[first + i] += static_cast<float>(gain * env * release * v);
    }
}

// A pitch sweep (for clicks, pops and the wrong-move buzz).
void AddSweep(Samples& out, double start, double length, double fromHz, double toHz, double gain,
              double decay, bool square = false) {
    auto first = static_cast<size_t>(start * kRate);
    auto count = static_cast<size_t>(length * kRate);
    if (out.size() < first + count) out.resize(first + count);
    // The phase is summed sample by sample because the pitch moves. Taking it as 2 * kPi * hz * t
    // would double the sweep: from 1800 to 900 Hz, the heard pitch would reach 0 at the end.
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / kRate;
        double hz = fromHz + (toHz - fromHz) * (t / length);
        phase += 2 * kPi * hz / kRate;
        double v = square ? (std::sin(phase) > 0 ? 0.6 : -0.6) + 0.4 * std::sin(phase) : std::sin(phase);
        double env = std::min(1.0, t / 0.003) * std::exp(-decay * t) * std::min(1.0, (length - t) / 0.01);
        out[first + i] += static_cast<float>(gain * env * v);
    }
}

void Normalize(Samples& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    // Silent or empty input leaves m at 0 and is not scaled, which avoids a division by zero.
    if (m > 0)
        for (float& v : s) v *= peak / m;
}

void WriteWav(const std::filesystem::path& file, const Samples& s) {
    std::ofstream out(file, std::ios::binary);
    // Writes the low byte first, as WAV requires, whatever the machine's own order: 22050 is
    // 0x5622 and goes out as 22 56 00 00.
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto dataBytes = static_cast<uint32_t>(s.size() * 2);
    out << "RIFF";
    // The size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and 8 of
    // the data header make 36, then the samples.
    put(36 + dataBytes, 4);
    out << "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(kRate, 4);
    put(kRate * 2, 4);
    put(2, 2);
    put(16, 2);
    out << "data";
    put(dataBytes, 4);
    for (float v : s) {
        // Clamping comes before the scaling because a value past 1 would not fit 16 bits and would
        // wrap to the other sign. 0.5 becomes 16384, and -1 becomes -32767.
        auto q = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
        put(static_cast<uint16_t>(q), 2);
    }
}

bool WriteOgg(const std::filesystem::path& file, const Samples& s, float quality) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kRate, quality) != 0) return false;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "trinkit sound_synth");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);  // fixed serial: the same bytes every run
    std::ofstream out(file, std::ios::binary);
    auto writePage = [&](const ogg_page& og) {
        out.write(reinterpret_cast<const char*>(og.header), og.header_len);
        out.write(reinterpret_cast<const char*>(og.body), og.body_len);
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Flushing forces the three header packets out now, so that the audio starts on a new page, as
    // Vorbis in Ogg requires.
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) writePage(og);

    constexpr size_t kChunk = 1024;
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        size_t n = std::min(kChunk, s.size() - pos);
        if (n == 0) {
            // Writing 0 samples tells the encoder that the input has ended, so that it marks its
            // last packet.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            std::copy(s.begin() + static_cast<long>(pos), s.begin() + static_cast<long>(pos + n), buffer[0]);
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    writePage(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // Pages come out above only when full or when the stream ends. If the final round brought
        // no end page, what is left is forced out and the loop is stopped here, since no more
        // input will come.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &og)) writePage(og);
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return static_cast<bool>(out);
}

// ---- the pieces -------------------------------------------------------------------------------

// A calm loop in C major: I - vi - IV - V, a plucked arpeggio over soft pads, 16 beats at 96 bpm.
Samples HomeMusic() {
    Samples s;
    const double beat = 60.0 / 96;
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    const int melody[16] = {76, 74, 72, 74, 72, 71, 69, 71, 69, 72, 77, 76, 74, 72, 74, 79};
    for (int bar = 0; bar < 4; ++bar) {
        double t0 = bar * 4 * beat;
        for (int n : chords[bar]) AddTone(s, t0, 4 * beat, n - 12, 0.10, 0.25, 0.4, 0.1);
        // Half-beat steps walk through the chord and go up an octave from the fifth step: the
        // first bar plays 60, 64, 67, 60, 76, 79, 72, 76. Each note lasts a full beat and so
        // overlaps the next.
        for (int step = 0; step < 8; ++step)
            AddTone(s, t0 + step * beat / 2, beat, chords[bar][step % 3] + (step >= 4 ? 12 : 0), 0.07, 0.005,
                    5);
        for (int b = 0; b < 4; ++b)
            AddTone(s, t0 + b * beat, beat * 0.9, melody[bar * 4 + b], 0.12, 0.01, 2.5);
    }
    // The last pluck starts at 9.6875 s and would run to 10.3125 s; cutting at 16 beats keeps the
    // loop at exactly 10 s, or 220500 samples.
    s.resize(static_cast<size_t>(16 * beat * kRate));  // loops seamlessly at the bar line
    Normalize(s, 0.6f);
    return s;
}

// A short bright fanfare rising through C major, ending on a held chord.
Samples WinMusic() {
    Samples s;
    const int run[] = {60, 64, 67, 72, 76, 79};
    for (int i = 0; i < 6; ++i) AddTone(s, i * 0.12, 0.5, run[i], 0.15, 0.005, 4);
    for (int n : {72, 76, 79, 84}) AddTone(s, 0.75, 2.5, n, 0.12, 0.02, 1.2);
    AddTone(s, 0.75, 2.5, 48, 0.12, 0.05, 1.0, 0.1);
    Normalize(s, 0.6f);
    return s;
}

// A gentle falling phrase in A minor, soft and slow, that does not scold.
Samples LoseMusic() {
    Samples s;
    const int fall[] = {76, 72, 69, 64};
    for (int i = 0; i < 4; ++i) AddTone(s, i * 0.45, 0.9, fall[i], 0.13, 0.02, 2.2);
    for (int n : {57, 60, 64}) AddTone(s, 1.8, 2.2, n, 0.09, 0.1, 1.3, 0.1);
    Normalize(s, 0.5f);
    return s;
}

Samples ClickButton() {
    Samples s;
    AddSweep(s, 0, 0.05, 1800, 900, 0.8, 60);
    Normalize(s, 0.5f);
    return s;
}

Samples ClickItem() {
    Samples s;
    AddSweep(s, 0, 0.09, 500, 1100, 0.8, 35);
    Normalize(s, 0.55f);
    return s;
}

Samples PopupSound() {
    Samples s;
    AddTone(s, 0, 0.3, 79, 0.5, 0.004, 12);
    AddTone(s, 0.06, 0.3, 84, 0.4, 0.004, 12);
    Normalize(s, 0.45f);
    return s;
}

Samples FalseSound() {
    Samples s;
    AddSweep(s, 0, 0.18, 320, 250, 0.6, 8, true);
    AddSweep(s, 0.2, 0.25, 250, 170, 0.6, 7, true);
    Normalize(s, 0.4f);
    return s;
}

Samples TrueSound() {
    Samples s;
    AddTone(s, 0, 0.5, 76, 0.5, 0.004, 6);
    AddTone(s, 0.1, 0.6, 83, 0.5, 0.004, 5);
    AddTone(s, 0.1, 0.6, 88, 0.2, 0.004, 5);
    Normalize(s, 0.5f);
    return s;
}

// A level begins: a soft rising chime of three notes, lower and slower than the popup's.
Samples LevelStartSound() {
    Samples s;
    const int notes[] = {67, 72, 76};
    for (int i = 0; i < 3; ++i) AddTone(s, i * 0.11, 0.6, notes[i], 0.4, 0.006, 5, 0.15);
    Normalize(s, 0.4f);
    return s;
}

// A chapter is done: a short, bright fanfare with a held major chord under a sparkle.
Samples ChapterCompleteSound() {
    Samples s;
    const int run[] = {67, 72, 76, 79};
    for (int i = 0; i < 4; ++i) AddTone(s, i * 0.1, 0.4, run[i], 0.3, 0.004, 5);
    for (int n : {60, 67, 72, 76, 84}) AddTone(s, 0.42, 1.4, n, 0.16, 0.01, 1.8);
    for (int i = 0; i < 4; ++i) AddTone(s, 0.6 + i * 0.08, 0.3, 96 - i * 2, 0.05, 0.002, 9, 0.05);
    Normalize(s, 0.5f);
    return s;
}

// A drop that nothing takes: a soft, low, falling "bonk", round rather than buzzing, that says
// "not there" without the sting of a wrong move.
Samples RefusedSound() {
    Samples s;
    AddSweep(s, 0, 0.16, 330, 210, 0.7, 22);
    AddTone(s, 0, 0.16, 43, 0.25, 0.004, 25, 0.0);
    Normalize(s, 0.3f);
    return s;
}

// An item goes into the tray: a quick upward twinkle.
Samples CollectSound() {
    Samples s;
    const int notes[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i) AddTone(s, i * 0.05, 0.25, notes[i], 0.3, 0.002, 14, 0.1);
    Normalize(s, 0.4f);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sound_synth OUTPUT_FOLDER\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    bool ok = WriteOgg(dir / "music_home.ogg", HomeMusic(), 0.1f) &&
              WriteOgg(dir / "music_win.ogg", WinMusic(), 0.1f) &&
              WriteOgg(dir / "music_lose.ogg", LoseMusic(), 0.1f);
    WriteWav(dir / "sound_click_button.wav", ClickButton());
    WriteWav(dir / "sound_click_item.wav", ClickItem());
    WriteWav(dir / "sound_popup.wav", PopupSound());
    WriteWav(dir / "sound_false.wav", FalseSound());
    WriteWav(dir / "sound_true.wav", TrueSound());
    WriteWav(dir / "sound_level_start.wav", LevelStartSound());
    WriteWav(dir / "sound_chapter_complete.wav", ChapterCompleteSound());
    WriteWav(dir / "sound_refused.wav", RefusedSound());
    WriteWav(dir / "sound_collect.wav", CollectSound());
    if (!ok) std::fprintf(stderr, "sound_synth: the music could not be encoded\n");
    return ok ? 0 : 1;
}
