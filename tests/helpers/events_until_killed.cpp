// Runs an engine with its services at about 60 frames a second and raises analytics events until
// it is killed: one event named "marker" at the tenth frame (then one byte on stdout, once the
// frame has ended), and one "filler" event every frame after it.
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "engine/services/services.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    engine::log::SetStderrEnabled(false);
    engine::EngineSettings settings;
    settings.dataDir = argv[1];
    engine::Engine e(settings);
    auto* services = engine::services::ServicesSystem::Current();
    if (!services) return 1;
    services->Analytics().DefaultInstance();
    for (long frame = 1;; ++frame) {
        if (frame == 10) services->Analytics().LogEvent("marker", "frame", std::to_string(frame));
        if (frame > 10) services->Analytics().LogEvent("filler", "frame", static_cast<double>(frame));
        e.RunFrame();
        if (frame == 10 && write(STDOUT_FILENO, "m", 1) != 1) return 1;
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
    }
}
