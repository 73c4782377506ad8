/*
 * Supplies the local date and time, the screen's size and density, heap use and network
 * reachability. A date is stored as UTC microseconds plus an offset, and the offset is added only
 * when text is made. Density is derived from a ratio fixed in the constructor, while reachability
 * is remembered between calls in mutable fields.
 */
#include "engine/device/device.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/platform/memory.h"
#include "engine/platform/network.h"

namespace engine {

#ifndef TRINKIT_DEV_BUILD
#define TRINKIT_DEV_BUILD 0
#endif

DateTime DateTime::LocalNow() {
    auto now = std::chrono::system_clock::now();
    int64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(micros / 1000000);
    std::tm local{};
    localtime_r(&secs, &local);
    return {micros, static_cast<int32_t>(local.tm_gmtoff)};
}

DateTime DateTime::AddSeconds(double seconds) const {
    return {unixMicros + static_cast<int64_t>(seconds * 1e6), utcOffsetSeconds};
}

std::string DateTime::ToString() const {
    // The offset is added first because gmtime_r converts no zones: an instant of 0 with an offset
    // of 3600 prints as 1970-01-01 01:00:00, whatever zone the machine is in.
    std::time_t secs = static_cast<std::time_t>((unixMicros / 1000000) + utcOffsetSeconds);
    std::tm t{};
    gmtime_r(&secs, &t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

Device::Device(int width, int height, float dpi, bool devRun)
    : width_(width),
      height_(height),
      dpi_(dpi),
      dpiPerPixelOfShorterSide_(std::min(width, height) > 0 ? dpi / static_cast<float>(std::min(width, height)) : 0),
      devRun_(devRun) {}

// A side that is zero or negative keeps its old value, and the density then stays too. Started at
// 1080x1920 with 420 dpi, a resize to 540x960 gives 210.
void Device::SetScreenSize(int width, int height) {
    if (width > 0) width_ = width;
    if (height > 0) height_ = height;
    // A phone turned on its side keeps its density: the scale follows the shorter side.
    if (!dpiStated_ && width > 0 && height > 0 && dpiPerPixelOfShorterSide_ > 0)
        dpi_ = dpiPerPixelOfShorterSide_ * static_cast<float>(std::min(width, height));
}

bool Device::IsDevBuild() { return TRINKIT_DEV_BUILD != 0; }

DateTime Device::LocalNow() const { return pinnedSet_ ? pinned_ : DateTime::LocalNow(); }

size_t Device::HeapInUse() { return platform::HeapInUse(); }

bool Device::HasNetworkInterface() { return platform::HasNetworkInterface(); }

bool Device::IsNetworkReachable() const {
    // Neither early return touches the remembered answer or its time.
    if (dropped_) return false;
    if (networkOverride_) return *networkOverride_;
    // The game asks every frame; the interfaces are listed again at most once a second.
    auto now = std::chrono::steady_clock::now();
    // An empty checkedAt_ forces the first check.
    if (!checkedAt_ || now - *checkedAt_ >= std::chrono::seconds(1)) {
        reachable_ = HasNetworkInterface();
        checkedAt_ = now;
    }
    return reachable_;
}

}  // namespace engine
