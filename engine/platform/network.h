#pragma once
// Whether the device has a way to the network.

namespace engine::platform {

// An interface other than loopback that is up and has an address.
bool HasNetworkInterface();

}  // namespace engine::platform
