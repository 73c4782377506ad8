#pragma once
// The events database, <data-dir>/events.db: every analytics event and user property, every
// attribution event and every ad-revenue report, one row each:
//
//   events(id INTEGER PRIMARY KEY, time TEXT, run INTEGER, service TEXT, name TEXT, parameters TEXT)
//
// `time` is the local time the event was raised ("2024-05-01 14:03:27.512"), `run` counts the
// runs that recorded events (each opening of the database is a new run), `service` is
// "analytics", "user-property", "attribution" or "ad-revenue", and `parameters` is a JSON object
// with the parameters in the order they were given.
//
// Recording costs the caller a copy of the event: a frame's events are handed to a writer thread
// at the end of the frame and written there in one transaction, committed before the next batch.
// A run killed at any moment loses at most the events of its last frames (well under a second).
// A database that cannot be read is reported, kept beside as events.db.damaged (-2, -3, ...) and
// started afresh; nothing else in the data folder is touched.
//
// Secrets (keys, ad unit ids) never reach the file: each registered secret is replaced, wherever
// it appears in a name or a text value, by its label in brackets ("[banner ad unit]").

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace engine::services {

// The database's name in the data folder.
inline constexpr const char* kEventsFileName = "events.db";

class EventStore {
public:
    // The database file; an empty path keeps no events (a run without a data folder).
    explicit EventStore(std::filesystem::path file);
    // Writes what was recorded, then stops the writer.
    ~EventStore();
    EventStore(const EventStore&) = delete;
    EventStore& operator=(const EventStore&) = delete;

    // Records one event (from any thread). `parameters` is a JSON object in parameter order.
    void Record(std::string_view service, std::string name, nlohmann::ordered_json parameters);
    // Hands the events recorded since the last call to the writer, as one transaction.
    void EndFrame();
    // EndFrame, then waits until every event handed over has been written (or has failed to be).
    void Flush();

    // A text that must never be stored, and the label stored in its place.
    void AddSecret(std::string value, std::string label);
    // The text with every secret replaced by its label (for log lines that quote a caller's text).
    std::string Redacted(std::string text) const;

    const std::filesystem::path& File() const { return file_; }
    // This run's number, once the writer has opened the database (0 before, and when it cannot).
    int64_t Run() const;
    // Events written to the database so far.
    int64_t Written() const;

private:
    struct Pending {
        int64_t unixMicros;
        std::string service;
        std::string name;
        nlohmann::ordered_json parameters;
    };
    void WriterLoop();
    // The writer thread never writes to the log itself: what it says is written by the main
    // thread at its next frame end, so log lines (and the tests reading them) keep frame order.
    void Say(LogLevel level, std::string text);
    void WriteWhatWasSaid();

    std::filesystem::path file_;
    std::mutex recordMutex_;
    std::vector<Pending> recorded_;  // since the last EndFrame

    mutable std::mutex mutex_;  // everything below
    std::condition_variable wake_, idle_;
    std::vector<std::vector<Pending>> batches_;
    std::vector<std::pair<std::string, std::string>> secrets_;
    std::vector<std::pair<LogLevel, std::string>> said_;
    bool writing_ = false;
    bool stopping_ = false;
    int64_t run_ = 0;
    int64_t written_ = 0;
    std::thread thread_;
};

// Reading the database back (trinkit events).
enum class EventRuns { Last, All };

struct EventQuery {
    std::string service;  // empty: every service
    std::string name;     // empty: every name
    EventRuns runs = EventRuns::Last;
};

struct StoredEvent {
    int64_t id = 0;
    std::string time;
    int64_t run = 0;
    std::string service;
    std::string name;
    std::string parameters;  // JSON
};

struct EventQueryResult {
    enum class Status { Ok, Missing, Damaged };
    Status status = Status::Ok;
    std::string message;  // what is wrong, when not Ok
    std::vector<StoredEvent> rows;
};

// The rows of `file` that match, oldest first. The file is only read.
EventQueryResult QueryEvents(const std::filesystem::path& file, const EventQuery& query);

enum class EventFormat { Table, Json, Csv };
// Text of the rows: an aligned table, a JSON array of objects, or CSV with a header line.
std::string FormatEvents(const std::vector<StoredEvent>& rows, EventFormat format);

}  // namespace engine::services
