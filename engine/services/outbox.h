#pragma once
// The events of analytics, attribution and the ad-revenue connector on their way to the events
// database (the services' servers). While there is a connection they go at once; without one
// they wait here, in the order they were raised and with the time they were raised, and all go,
// in that order, at the first frame boundary with a connection, each once. As the real SDKs keep
// such events on the device, they are kept in <data-dir>/unsent-events.db (a key/value store: one
// key an event, in order), written at the end of each frame that held new ones: a run that quits
// or is killed while offline sends them when a later run has a connection. The file keeps no
// secret: names and texts are stored as the events database stores them ("[banner ad unit]").
// Once sent, an event leaves the file at that frame's end; a run killed inside that frame may
// lose them (never send them twice).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class KeyValueStore;
}

namespace engine::services {

class EventStore;

// The outbox's name in the data folder.
inline constexpr const char* kUnsentEventsFileName = "unsent-events.db";
// Events that wait for a connection at most; later ones are dropped, and counted in the log.
inline constexpr size_t kMostUnsentEvents = 10000;

class Outbox {
public:
    // `file` empty: the events wait in memory only. Events a run left there are read now.
    Outbox(EventStore& events, std::filesystem::path file);
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // Any thread: sends the event, or keeps it while there is no connection.
    void Send(std::string_view service, std::string name, nlohmann::ordered_json parameters);
    // Main thread, at the frame boundary: the connection as it is now. With one, everything that
    // waits is sent, oldest first.
    void SetOnline(bool online);
    // Main thread, at the frame's end: what waits, and what has gone, reaches the file.
    void Keep();
    // Events waiting for a connection.
    size_t Waiting() const;

private:
    struct Unsent {
        uint64_t number;  // its key in the file, in the order raised
        int64_t unixMicros;
        std::string service;
        std::string name;
        nlohmann::ordered_json parameters;
        bool kept = false;  // in the file
    };
    void Read();
    bool OpenFile();

    EventStore& events_;
    std::filesystem::path file_;
    std::unique_ptr<KeyValueStore> store_;
    bool fileFailed_ = false;
    mutable std::mutex mutex_;  // everything below
    bool online_ = true;
    std::vector<Unsent> waiting_;
    std::vector<uint64_t> gone_;  // sent, still in the file
    uint64_t next_ = 1;
    size_t dropped_ = 0;
};

}  // namespace engine::services
