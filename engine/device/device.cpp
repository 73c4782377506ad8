#include "engine/device/device.h"

#include <ifaddrs.h>
#include <malloc.h>
#include <net/if.h>
#include <sys/socket.h>
#ifdef __SANITIZE_ADDRESS__
// From the sanitizer's run-time library (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <chrono>
#include <cstdio>
#include <ctime>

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
    std::time_t secs = static_cast<std::time_t>((unixMicros / 1000000) + utcOffsetSeconds);
    std::tm t{};
    gmtime_r(&secs, &t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

Device::Device(int width, int height, float dpi, bool devRun)
    : width_(width), height_(height), dpi_(dpi), dpiPerPixelOfWidth_(width > 0 ? dpi / width : 0), devRun_(devRun) {}

void Device::SetScreenSize(int width, int height) {
    if (width > 0) width_ = width;
    if (height > 0) height_ = height;
    if (!dpiStated_ && width > 0 && dpiPerPixelOfWidth_ > 0) dpi_ = dpiPerPixelOfWidth_ * static_cast<float>(width);
}

bool Device::IsDevBuild() { return TRINKIT_DEV_BUILD != 0; }

DateTime Device::LocalNow() const { return pinnedSet_ ? pinned_ : DateTime::LocalNow(); }

size_t Device::HeapInUse() {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's allocator replaces the C library's, and so its count.
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

bool Device::HasNetworkInterface() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        if (!a->ifa_addr || (a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0) continue;
        found = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return found;
}

bool Device::IsNetworkReachable() const {
    if (networkOverride_) return *networkOverride_;
    // The game asks every frame; the interfaces are listed again at most once a second.
    auto now = std::chrono::steady_clock::now();
    if (!checkedAt_ || now - *checkedAt_ >= std::chrono::seconds(1)) {
        reachable_ = HasNetworkInterface();
        checkedAt_ = now;
    }
    return reachable_;
}

}  // namespace engine
