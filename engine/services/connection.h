#pragma once
// Whether the services reach their servers. The device's network decides (Device::
// IsNetworkReachable: the machine's interfaces, --offline, a script's `network off`), and the
// settings' drops take the connection away for spans of frame time, as a phone loses it in a
// tunnel; while a drop lasts the device reads as offline too, so the game sees what the services
// see. Looked at once a frame, at the frame boundary; read from any thread.
//
// While offline no ad fills (loads fail with the SDK's no-network error), no banner or medium
// rectangle pays, a remote fetch fails, and analytics and attribution events wait in the outbox
// (engine/services/outbox.h) until the connection is back.

#include <atomic>

#include "engine/services/settings.h"

namespace engine {
class Device;
}

namespace engine::services {

class Connection {
public:
    // Any thread: as it was at the last frame boundary.
    bool Online() const { return online_.load(std::memory_order_acquire); }
    // The frame boundary: `now` in the services' frame time. True when the connection changed.
    bool Update(Device& device, const NetworkSettings& settings, double now);

private:
    std::atomic<bool> online_{true};
    bool dropped_ = false;
    bool first_ = true;
};

}  // namespace engine::services
