/*
 * Combines the settings' timed drops with the device's network state into one online flag, logging
 * each change.
 */
#include "engine/services/connection.h"

#include <string>

#include "engine/core/log.h"
#include "engine/device/device.h"

namespace engine::services {

bool Connection::Update(Device& device, const NetworkSettings& settings, double now) {
    bool dropped = false;
    // Drops may overlap; one is enough. With at 10 and duration 5 it covers 10 up to but not
    // including 15; a duration of 0 or less never ends.
    for (const ConnectionDrop& d : settings.drops)
        dropped = dropped || (now >= d.at && (d.duration <= 0 || now < d.at + d.duration));
    if (dropped != dropped_) {
        dropped_ = dropped;
        device.SetConnectionDropped(dropped);
        log::Info(dropped ? "Services: the connection drops, as the services' settings say"
                          : "Services: the dropped connection comes back, as the services' settings say");
    }
    // Read after the drop is passed to the device, so it counts in this same update.
    bool online = device.IsNetworkReachable();
    bool changed = online != Online();
    online_.store(online, std::memory_order_release);
    if (changed || (first_ && !online))
        log::Info(online ? "Services: the connection is back"
                         : "Services: no connection: ads do not fill and events wait until it is back");
    first_ = false;
    return changed;
}

}  // namespace engine::services
