/*
 * Turns SIGINT and SIGTERM into a flag that the program polls.
 */
#include "engine/platform/stop_signals.h"

#include <atomic>
#include <csignal>

namespace engine::platform {

namespace {

std::atomic<bool> g_stop{false};

void OnStopSignal(int signal) {
    g_stop = true;
    // A repeat of the same signal then meets the default action and ends the process.
    std::signal(signal, SIG_DFL);
}

}  // namespace

void CatchStopSignals() {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
}

bool StopRequested() { return g_stop; }

}  // namespace engine::platform
