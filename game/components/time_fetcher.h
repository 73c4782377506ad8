#pragma once
// Learns the wall-clock moment at which the app started: by the clock of a time server (any web
// server; its answer's "date" header says when it answered), or by the device's clock when asked
// to, or when the server cannot tell (no network, no answer within the time-out, an error
// status, a missing or unreadable header: each is a warning saying why, then "Using local time").
// A caller adds the real time elapsed since the start to get the present.
//
// Content: { "type": "TimeFetcher", "isLocalTime": false, "timeServerUrl": "https://example.com/" }

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/device/device.h"

namespace game {

class TimeFetcher : public engine::Component {
  public:
    bool isLocalTime = false;
    // Where the time is asked for: a setting of the scene; any public web server serves.
    std::string timeServerUrl = "https://example.com/";

    // Delivers the app's start time to `onComplete`: at once with isLocalTime, otherwise once the
    // server has answered or `timeout` seconds have passed; the frames go on meanwhile. Nothing
    // is delivered without `onComplete`, or when this component goes before the answer comes.
    void FetchTimeFromServer(int32_t timeout, std::function<void(engine::DateTime)> onComplete);

  private:
    engine::Routine Fetch(int32_t timeout, std::function<void(engine::DateTime)> onComplete);
};

}  // namespace game
