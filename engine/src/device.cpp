/*
 * Keeps wall-clock times as UTC microseconds with an offset in seconds, beside a device's screen
 * size and its own view of the clock. A time carries the offset it was taken with, so adding
 * seconds or printing it never asks for the time zone again.
 */
#include "engine/device.h"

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
    // Adding the offset first makes the UTC breakdown give local fields: 0 micros with an offset
    // of 3600 prints 1970-01-01 01:00:00.
    std::time_t secs = static_cast<std::time_t>((unixMicros / 1000000) + utcOffsetSeconds);
    std::tm t{};
    gmtime_r(&secs, &t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

Device::Device(int width, int height, float dpi, bool devRun) : width_(width), height_(height), dpi_(dpi), devRun_(devRun) {}

// A zero or negative side keeps its old value while the other still applies.
void Device::SetScreenSize(int width, int height) {
    if (width > 0) width_ = width;
    if (height > 0) height_ = height;
}

bool Device::IsDevBuild() { return TRINKIT_DEV_BUILD != 0; }

DateTime Device::LocalNow() const { return pinnedSet_ ? pinned_ : DateTime::LocalNow(); }

}  // namespace engine
