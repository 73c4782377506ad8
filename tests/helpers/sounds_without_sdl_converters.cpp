// Plays every sound of a folder through the mixer output (SDL's dummy audio device) in a process
// whose SDL was left without audio converters: SDL 2.26 finds the processor's features without a
// lock, and several threads asking first at once can keep a set without SSE2, with which x86-64
// SDL has no converter at all. Exits 0 when every sound was decoded, 1 when one was not, 3 when
// the device cannot be opened, and 77 when the race left SDL its converters (run it again).
#include <SDL.h>

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/audio/audio.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::barrier start(8);
    std::vector<std::thread> askers;
    for (int i = 0; i < 8; ++i)
        askers.emplace_back([&] {
            start.arrive_and_wait();
            (void)SDL_HasSSE2();
        });
    for (std::thread& t : askers) t.join();
    if (SDL_HasSSE2()) return 77;

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<engine::AudioSystem::Output> output = engine::MakeMixerOutput();
    if (!output) return 3;
    engine::AudioSource source;
    int failed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        std::string error;
        auto clip = engine::AudioClip::FromFile(entry.path().string(), &error);
        if (clip) output->PlayOneShot(source, *clip, 1);
        if (!clip || !clip->backendData) {
            std::printf("not decoded: %s %s\n", entry.path().filename().c_str(), error.c_str());
            ++failed;
        }
    }
    output->Stop(source);
    return failed ? 1 : 0;
}
