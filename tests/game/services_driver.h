#pragma once
// What the game's service tests need of the outside services beyond the interfaces the game
// reaches them through: how they answer (in the words of services.json: fills, failures, rewards,
// latencies, remote values), what is on screen, closing it, the app going to the background, and
// what the services received. Implemented once for the local services (through their settings
// and controls) and once for the recording fake (by answering its requests at frame boundaries),
// so that one test body runs against both.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/services/ad_screen.h"
#include "engine/services/settings.h"
#include "recording_services.h"

namespace services_game_test {

namespace es = engine::services;
using recording_services::Format;

enum class Backend { Local, Fake };
// "Local", "Fake": the suffix of a test's name.
std::string BackendName(const ::testing::TestParamInfo<Backend>& info);
inline void PrintTo(Backend b, std::ostream* os) { *os << (b == Backend::Local ? "local services" : "recording fake"); }

// The kinds of full-screen ad, as the local services name them.
using FullScreenAd = es::FullScreenAdKind;

struct Row {
    std::string service;
    std::string name;
    nlohmann::ordered_json parameters;
};

class ServicesGame;

class ServicesDriver {
  public:
    virtual ~ServicesDriver() = default;
    // How the services answer from now on; the attempts drawn so far start again.
    virtual void Use(es::ServiceSettings settings) = 0;

    // The full-screen ad on screen, if any; whether its close button shows; closing it.
    virtual std::optional<FullScreenAd> FullScreen() = 0;
    virtual bool CanClose() = 0;
    virtual void Close() = 0;
    // The player clicks the full-screen ad on screen; the notification follows at the next frame
    // boundary.
    virtual void Click() = 0;
    // Loads the service started for a format (a load asked for while one runs or an ad is ready
    // starts none).
    virtual int Loads(Format format) = 0;
    // A banner or medium rectangle on screen (made and shown, filled or not).
    virtual bool ViewShown(Format format) = 0;
    // The top edge of the medium rectangle on screen, in pixels from the screen's top.
    virtual std::optional<float> MRecTop() = 0;
    // The app goes to the background (true) or comes back; the notification follows at the next
    // frame boundary.
    virtual void AppPaused(bool paused) = 0;
    virtual bool InBackground() = 0;
    virtual bool AttributionStarted() = 0;
    virtual bool AdRevenueStarted() = 0;
    virtual bool ConsentDialogShown() = 0;
    // What the services received, oldest first, ids hidden as the events database hides them.
    virtual std::vector<Row> Events(const std::string& service) = 0;
    // Waits for what the services' worker thread was given.
    virtual void DrainWorker() = 0;
};

std::unique_ptr<ServicesDriver> MakeLocalDriver(ServicesGame& game);
std::unique_ptr<ServicesDriver> MakeFakeDriver(ServicesGame& game);

}  // namespace services_game_test
