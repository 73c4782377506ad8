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
// A database that SQLite finds damaged (corrupt, not a database, or tables of another shape) is
// reported, kept beside as events.db.damaged (-2, -3, ...) and started afresh; nothing else in the
// data folder is touched. One that cannot be opened or written for now (another process holding
// its write lock, a read-only file or folder, a full disk, an I/O error) stays where it is: the
// run's events wait in memory and are tried again at the next frames while the run lasts; the log
// says once that they are not being stored and why, and at the end how many never were.
//
// Secrets (keys, ad unit ids) never reach the file: each registered secret is replaced, wherever
// it appears in a name or a text value, by its label in brackets ("[banner ad unit]").

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace engine::services {

// The database's name in the data folder.
inline constexpr const char* kEventsFileName = "events.db";
// How long a write waits for another process's lock on the database before it counts as failed.
inline constexpr std::chrono::milliseconds kEventsLockWait{5000};
// Events that wait in memory while the database cannot take them; later ones are counted, not kept.
inline constexpr size_t kMostUnstoredEvents = 100000;

class EventStore {
public:
    // The database file; an empty path keeps no events (a run without a data folder). `lockWait`:
    // how long a write waits for another process's lock before the try counts as failed.
    explicit EventStore(std::filesystem::path file, std::chrono::milliseconds lockWait = kEventsLockWait);
    // Writes what was recorded, then stops the writer.
    ~EventStore();
    EventStore(const EventStore&) = delete;
    EventStore& operator=(const EventStore&) = delete;

    // Records one event (from any thread). `parameters` is a JSON object in parameter order.
    void Record(std::string_view service, std::string name, nlohmann::ordered_json parameters);
    // The same for an event raised earlier, at `unixMicros` (one that waited for a connection).
    void Record(std::string_view service, std::string name, nlohmann::ordered_json parameters, int64_t unixMicros);
    // Microseconds since 1970 now, as events are timed.
    static int64_t NowMicros();
    // Hands the events recorded since the last call to the writer, as one transaction.
    void EndFrame();
    // EndFrame, then waits until every event handed over has been written (or has failed to be).
    void Flush();

    // A text that must never be stored, and the label stored in its place.
    void AddSecret(std::string value, std::string label);
    // The text with every secret replaced by its label (for log lines that quote a caller's text).
    std::string Redacted(std::string text) const;
    // The parameters with every secret in their texts replaced (for what is kept outside the database).
    nlohmann::ordered_json RedactedParameters(nlohmann::ordered_json parameters) const;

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
    std::chrono::milliseconds lockWait_;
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

// Reading the database back (trinkit events, trinkit report).
enum class EventRuns { Last, All };

struct EventQuery {
    std::string service;  // empty: every service
    std::string name;     // empty: every name
    EventRuns runs = EventRuns::Last;
};

// The rows' texts as they are stored: any bytes (see PrintableText and FormatEvents for showing them).
struct StoredEvent {
    int64_t id = 0;
    std::string time;
    int64_t run = 0;
    std::string service;
    std::string name;
    std::string parameters;  // JSON
};

struct EventQueryResult {
    // Missing: no file. Damaged: SQLite finds it damaged, and the next run sets it aside (the
    // message says so only where that run can). Unreadable: it cannot be read for now (a read-only
    // folder that its write-ahead log needs, an I/O error, a lock), and no run sets it aside.
    enum class Status { Ok, Missing, Damaged, Unreadable };
    Status status = Status::Ok;
    std::string message;  // what is wrong and what the next run does about it, when not Ok
    std::vector<StoredEvent> rows;
    // Rows whose parameters cannot be read (see ReadParameters); they are still among the rows.
    int64_t unreadable = 0;
};

// The rows of `file` that match, oldest first. The file is only read. A database that has no
// events table yet (a first run stopped while it made the file) holds no rows.
EventQueryResult QueryEvents(const std::filesystem::path& file, const EventQuery& query);

// Parameters nested deeper than this (objects and arrays inside one another) are not read.
inline constexpr int kMostParameterDepth = 64;
// A row's parameters: a JSON object nested at most kMostParameterDepth deep, or nothing (not JSON,
// not an object, too deep). Reading never recurses; what it gives can be copied and written safely.
std::optional<nlohmann::ordered_json> ReadParameters(std::string_view text);

// Text from the database as it may be shown on a terminal or a page: UTF-8 without control
// characters stays as it is; each byte that is not part of a UTF-8 character, and each byte of a
// control character (tab and line breaks included, C1 controls too), is written as "\xNN".
std::string PrintableText(std::string_view text);
// The columns that a printable text takes on a terminal: one per character.
size_t TextColumns(std::string_view printable);
// The text as valid UTF-8: only the bytes that are not part of a UTF-8 character become "\xNN".
std::string Utf8Text(std::string_view text);

enum class EventFormat { Table, Json, Csv };
// Text of the rows: an aligned table, a JSON array of objects, or CSV with a header line. Every
// text is valid UTF-8 with no control characters but the line ends: the table and CSV show the
// stored texts as PrintableText, the JSON as Utf8Text (control characters in JSON's escapes);
// parameters that cannot be read are given as their text (a JSON string, not an object).
std::string FormatEvents(const std::vector<StoredEvent>& rows, EventFormat format);

}  // namespace engine::services
