#pragma once
// What every service is given: the clock and frame boundary, the screen, the events database and
// the outbox on the way to it, the connection, the device facts, where task continuations run,
// and the settings in force.

#include <memory>
#include <random>
#include <string>

#include "engine/services/settings.h"

namespace engine {
class Device;
class KeyValueStore;
}

namespace engine::services {

class Scheduler;
class AdScreen;
class EventStore;
class Outbox;
class Connection;
struct Executors;

struct ServiceContext {
    Scheduler& scheduler;
    AdScreen& screen;
    EventStore& events;
    // Analytics, attribution and ad-revenue events go through it: they wait for a connection.
    Outbox& outbox;
    const Connection& connection;
    Device& device;
    // The device's key/value store (prefs.db), where the consent flow keeps its answer; null
    // when the run has none.
    KeyValueStore* prefs;
    std::weak_ptr<Executors> executors;
    const ServiceSettings& settings;
};

// The draws of one ad format (or one service): its generator and how many of each outcome have
// been drawn, so that a list of outcomes is consumed in order.
struct Draws {
    explicit Draws(int64_t seed = 1) : rng(static_cast<std::mt19937::result_type>(seed)) {}
    std::mt19937 rng;
    size_t fill = 0, failure = 0, grant = 0;

    Fill NextFill(const FillOutcomes& o) { return o.Draw(rng, fill); }
    Failure NextFailure(const FailureOutcomes& o) { return o.Draw(rng, failure); }
    Grant NextGrant(const GrantOutcomes& o) { return o.Draw(rng, grant); }
    // Asks an ad format's waterfall in order, a fill drawn for each network: the first that fills
    // (named in `filledBy`), or the last one's failure.
    Fill NextWaterfallFill(const AdLoadSettings& s, std::string& filledBy) {
        Fill f = NextFill(s.fill);
        filledBy = s.network;
        for (size_t next = 0; f != Fill::Ok && next < s.waterfall.size(); ++next) {
            f = NextFill(s.fill);
            filledBy = s.waterfall[next];
        }
        return f;
    }
};

}  // namespace engine::services
