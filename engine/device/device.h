#pragma once
// Facts about the device the game runs on.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

// A local date and time: an instant plus the local offset from UTC at that instant.
struct DateTime {
    int64_t unixMicros = 0;     // microseconds since 1970-01-01 00:00:00 UTC
    int32_t utcOffsetSeconds = 0;

    static DateTime LocalNow();
    DateTime AddSeconds(double seconds) const;
    double SecondsSince(const DateTime& earlier) const {
        return static_cast<double>(unixMicros - earlier.unixMicros) / 1e6;
    }
    // "YYYY-MM-DD hh:mm:ss" in local time.
    std::string ToString() const;
    bool operator==(const DateTime&) const = default;
};

class Device {
public:
    Device(int width, int height, float dpi, bool devRun);

    int ScreenWidth() const { return width_; }
    int ScreenHeight() const { return height_; }
    // The density of the phone screen the game is shown on. Until a platform states it
    // (SetScreenDpi), it follows the screen's shorter side at the density given for the starting
    // size: a desktop window or a headless screen 540 pixels wide shows a 1080-pixel phone at half
    // size, so ads and other things measured in density-independent units keep their share of
    // it, and a screen turned on its side keeps its density, as a phone does.
    float ScreenDpi() const { return dpi_; }
    void SetScreenSize(int width, int height);
    void SetScreenDpi(float dpi) {
        dpi_ = dpi;
        dpiStated_ = true;
    }

    // A development run (--dev): the game's rules call it running inside the editor.
    bool IsDevRun() const { return devRun_; }
    // A development build (configured with TRINKIT_DEVELOPMENT_BUILD).
    static bool IsDevBuild();

    // The local date and time now; tests may pin it.
    DateTime LocalNow() const;
    void PinLocalNow(const DateTime& at) { pinned_ = at; pinnedSet_ = true; }

    // Bytes of heap memory the process has allocated and not yet freed.
    static size_t HeapInUse();

    // Whether the network can be reached: an interface other than loopback that is up and has
    // an address (looked at again at most once a second), unless an override says otherwise
    // (--offline, the script's `network off` and `network on`); never while the connection is
    // dropped.
    bool IsNetworkReachable() const;
    // The services' settings drop the connection for a while, whatever the override says.
    void SetConnectionDropped(bool dropped) { dropped_ = dropped; }
    void SetNetworkOverride(std::optional<bool> reachable) { networkOverride_ = reachable; }
    std::optional<bool> NetworkOverride() const { return networkOverride_; }
    // The check itself, without override or memory.
    static bool HasNetworkInterface();

private:
    int width_, height_;
    float dpi_;
    float dpiPerPixelOfShorterSide_;
    bool dpiStated_ = false;
    bool devRun_;
    DateTime pinned_{};
    bool pinnedSet_ = false;
    std::optional<bool> networkOverride_;
    bool dropped_ = false;
    mutable bool reachable_ = false;
    mutable std::optional<std::chrono::steady_clock::time_point> checkedAt_;
};

}  // namespace engine
