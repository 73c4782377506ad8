/*
 * Keeps events in an SQLite file through a writer thread, and reads them back for queries. Record
 * stamps an event and queues it under recordMutex_; EndFrame moves the queue as one batch under
 * mutex_ and starts the thread on first need; WriterLoop redacts the events, turns them into rows
 * and commits them. The writer's messages travel the other way through said_ and reach the log
 * from EndFrame, Flush or the destructor. The two mutexes are not held together, so they need no
 * locking order. QueryEvents opens its own connection and shares no state with an EventStore.
 */
#include "engine/services/event_store.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>

#include "engine/core/log.h"
#include "engine/store/sqlite.h"

namespace engine::services {

namespace fs = std::filesystem;

namespace {

using sqlite::Exec;
using sqlite::Statement;

// TryOpen prepares this to prove that the columns exist, and QueryEvents appends its conditions
// and reads the columns by position, 0 to 5. A change of order here must be matched there.
constexpr const char* kSelectColumns = "SELECT id, time, run, service, name, parameters FROM events";

// A row as it is stored.
struct Row {
    // Time is already local text and parameters already JSON text. The run is left out because
    // Write binds one number for the whole batch.
    std::string time, service, name, parameters;
};

// Whole seconds go through the local time zone and the rest is cut, not rounded, to milliseconds:
// 1714565007512999 gives 1714565007 seconds and ".512".
std::string LocalTimeText(int64_t unixMicros) {
    std::time_t secs = static_cast<std::time_t>(unixMicros / 1000000);
    std::tm t{};
    localtime_r(&secs, &t);
    char buf[64];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 4 print as 2024-05.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>((unixMicros / 1000) % 1000));
    return buf;
}

using Secrets = std::vector<std::pair<std::string, std::string>>;

// Works through the secrets in list order, each over the whole text. AddSecret keeps the longer
// ones first, which this relies on when one secret contains another.
void Redact(std::string& text, const Secrets& secrets) {
    for (const auto& [secret, label] : secrets) {
        // An empty string is found at every position, so the loop below would insert labels
        // without end.
        if (secret.empty()) continue;
        // The search goes on behind the inserted "[label]", so a label that contains its own
        // secret is not replaced again. The label "key" found at 4 puts in five characters, and
        // the next search starts at 9.
        for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + label.size() + 2))
            text.replace(at, secret.size(), "[" + label + "]");
    }
}

// Descends through arrays and objects and edits the string values in place; object keys, numbers
// and booleans stay as they are.
void Redact(nlohmann::ordered_json& j, const Secrets& secrets) {
    if (j.is_string()) {
        Redact(j.get_ref<std::string&>(), secrets);
    } else if (j.is_structured()) {
        for (auto& element : j) Redact(element, secrets);
    }
}

// What the writer thread has to say; the main thread writes it to the log (see EventStore::Say).
using Reporter = std::function<void(LogLevel, std::string)>;

// The writer thread's connection.
class Database {
public:
    Database() = default;
    ~Database() { Close(); }
    // A copy would hold the same handle, and both destructors would close it.
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file, or creates it; a damaged one is moved aside and a new one started.
    bool Open(const fs::path& file, const Reporter& say) {
        std::error_code ec;
        // Asked before TryOpen, which creates the file. The answer decides whether a failure means
        // "cannot be made" or a damaged file to move aside.
        bool existed = fs::exists(file, ec);
        std::string problem = TryOpen(file);
        if (problem.empty()) {
            if (!existed) say(LogLevel::Info, "Events are recorded in a new database: " + file.string());
            return true;
        }
        // TryOpen can fail with the handle already open, so it is released before the file is
        // renamed or given up.
        Close();
        if (!existed) {
            say(LogLevel::Error, "The events database " + file.string() + " cannot be made (" + problem +
                       "); this run's events are not kept");
            return false;
        }
        fs::path aside = MoveAside(file);
        if (aside.empty()) {
            say(LogLevel::Error, "The events database " + file.string() + " is damaged (" + problem +
                       ") and cannot be moved aside; this run's events are not kept");
            return false;
        }
        say(LogLevel::Warning, "The events database " + file.string() + " is damaged (" + problem + "); it is kept as " +
                     aside.filename().string() + " and a new one is started");
        // The path is free now, so this creates a new file. A second failure is final: there is
        // nothing left to move aside.
        problem = TryOpen(file);
        if (problem.empty()) return true;
        Close();
        say(LogLevel::Error, "The events database " + file.string() + " cannot be made (" + problem +
                   "); this run's events are not kept");
        return false;
    }

    // The row id is the run's number. SQLite numbers such rows from 1, so 0 is free to mean
    // failure, and WriterLoop writes only when the number is above 0.
    int64_t StartRun(const std::string& time) {
        Statement insert(db_, "INSERT INTO runs(started) VALUES (?)");
        if (!insert) return 0;
        insert.Bind(1, time);
        if (insert.Step() != SQLITE_DONE) return 0;
        return sqlite3_last_insert_rowid(db_);
    }

    // Writes the rows in one transaction; the database's message when it fails (nothing written).
    std::string Write(const std::vector<Row>& rows, int64_t run) {
        // Without a transaction there is nothing to roll back, so a failed BEGIN returns at once.
        if (std::string why = Exec(db_, "BEGIN"); !why.empty()) return why;
        Statement insert(db_, "INSERT INTO events(time, run, service, name, parameters) VALUES (?, ?, ?, ?, ?)");
        std::string why;
        if (!insert) why = sqlite3_errmsg(db_);
        // A non-empty message doubles as the stop flag: the first row that fails ends the loop,
        // and the rollback takes back the rows before it. The caller can then pass the same rows
        // again without making duplicates.
        for (size_t i = 0; why.empty() && i < rows.size(); ++i) {
            const Row& r = rows[i];
            insert.Bind(1, r.time);
            insert.Bind(2, run);
            insert.Bind(3, r.service);
            insert.Bind(4, r.name);
            insert.Bind(5, r.parameters);
            // The message is copied before Reset and ROLLBACK, since later calls on the connection
            // can replace it.
            if (insert.Step() != SQLITE_DONE) why = sqlite3_errmsg(db_);
            insert.Reset();
        }
        if (why.empty()) why = Exec(db_, "COMMIT");
        // Also runs after a failed COMMIT, which can leave the transaction open and make the next
        // BEGIN fail. Its own result is dropped, so the caller gets the first error.
        if (!why.empty()) Exec(db_, "ROLLBACK");
        return why;
    }

    void Close() {
        // Clearing the handle makes Close repeatable: Open calls it after a failure and the
        // destructor calls it again.
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    // Empty when the database is open and sound.
    std::string TryOpen(const fs::path& file) {
        std::error_code ec;
        // An error here is not reported by itself; the open that follows fails and gives the
        // message.
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        // SQLite's lock on the connection is left out because a single thread, the one running
        // WriterLoop, owns and uses it.
        int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        // SQLite mostly hands out a handle even when opening fails, and the message is read from
        // it. Only without a handle is the bare code turned into text.
        if (rc != SQLITE_OK) return db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        // Waits up to five seconds for a lock held by another connection, such as a query, before
        // a statement fails as busy.
        sqlite3_busy_timeout(db_, 5000);
        // Write-ahead logging: a commit is one append to the log, and a committed batch survives
        // the process being killed (the operating system still holds the written pages).
        if (std::string why = Exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"); !why.empty()) return why;
        {
            // The block destroys this statement before the tables are created below.
            Statement check(db_, "PRAGMA quick_check");
            if (!check) return sqlite3_errmsg(db_);
            int step = check.Step();
            if (step != SQLITE_ROW) return sqlite3_errmsg(db_);
            // A sound file gives the single row "ok"; otherwise the first row describes the first
            // problem and becomes the reason that Open reports.
            if (std::string verdict = check.Text(0); verdict != "ok") return verdict;
        }
        if (std::string why = Exec(db_,
                                   "CREATE TABLE IF NOT EXISTS runs(run INTEGER PRIMARY KEY AUTOINCREMENT, "
                                   "started TEXT NOT NULL);"
                                   "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                   "time TEXT NOT NULL, run INTEGER NOT NULL, service TEXT NOT NULL, "
                                   "name TEXT NOT NULL, parameters TEXT NOT NULL);"
                                   "CREATE INDEX IF NOT EXISTS events_by_run ON events(run);");
            !why.empty())
            return why;
        // A file of another shape (a table of the same name with other columns) counts as damaged.
        Statement columns(db_, kSelectColumns);
        // Preparing the query is enough to resolve the table and its columns; no row is read.
        if (!columns) return sqlite3_errmsg(db_);
        return {};
    }

    // Moves the file (with its write-ahead log) to the first free "<name>.damaged[-N]".
    static fs::path MoveAside(const fs::path& file) {
        // An empty path means failure: either the rename did not work or all 999 names are taken.
        std::error_code ec;
        for (int n = 1; n < 1000; ++n) {
            fs::path aside = file;
            // For events.db the names tried are events.db.damaged, events.db.damaged-2,
            // events.db.damaged-3 and so on.
            aside += n == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(n);
            if (fs::exists(aside, ec)) continue;
            fs::rename(file, aside, ec);
            if (ec) return {};
            // SQLite finds these files by the database's name. A log left behind would lie next to
            // the new database as if it belonged to it.
            for (const char* extra : {"-wal", "-shm"}) {
                fs::path from = file, to = aside;
                from += extra;
                to += extra;
                if (fs::exists(from, ec)) fs::rename(from, to, ec);
            }
            return aside;
        }
        return {};
    }

    sqlite3* db_ = nullptr;
};

}  // namespace

// The file is not touched yet; the thread, and with it the database, starts with the first batch
// that has events.
EventStore::EventStore(fs::path file) : file_(std::move(file)) {}

EventStore::~EventStore() {
    // This has to come before stopping_ is set, because EndFrame hands nothing over afterwards.
    // The writer drains its batches before it ends, and the last messages are logged after the
    // join, when no more can arrive.
    EndFrame();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    WriteWhatWasSaid();
}

void EventStore::Record(std::string_view service, std::string name, nlohmann::ordered_json parameters) {
    // Taken before the lock, so waiting for another recording thread does not shift the event's
    // time.
    int64_t now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::lock_guard lock(recordMutex_);
    recorded_.push_back({now, std::string(service), std::move(name), std::move(parameters)});
}

// Takes mutex_, so it must not be called with that lock held.
void EventStore::Say(LogLevel level, std::string text) {
    std::lock_guard lock(mutex_);
    said_.emplace_back(level, std::move(text));
}

void EventStore::WriteWhatWasSaid() {
    std::vector<std::pair<LogLevel, std::string>> said;
    {
        std::lock_guard lock(mutex_);
        // The messages are swapped out so that the log is written without the lock and the writer
        // can go on meanwhile.
        said.swap(said_);
    }
    for (auto& [level, text] : said) log::Write(level, text);
}

void EventStore::EndFrame() {
    WriteWhatWasSaid();
    std::vector<Pending> batch;
    {
        std::lock_guard lock(recordMutex_);
        // A run that records nothing gets past here not once, so it starts no thread and creates
        // no database.
        if (recorded_.empty()) return;
        batch.swap(recorded_);
    }
    // The queue has already been emptied, so it does not grow in a run without a file.
    if (file_.empty()) return;  // no data folder: nothing is kept
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        batches_.push_back(std::move(batch));
        // Started under the lock and only once: the thread stays joinable until the destructor
        // joins it.
        if (!thread_.joinable()) thread_ = std::thread([this] { WriterLoop(); });
    }
    wake_.notify_one();
}

void EventStore::Flush() {
    EndFrame();
    {
        std::unique_lock lock(mutex_);
        // Both conditions are needed: batches_ is empty as soon as the writer takes it, while the
        // rows are still being written. A batch that failed also ends the wait.
        idle_.wait(lock, [this] { return batches_.empty() && !writing_; });
    }
    WriteWhatWasSaid();
}

void EventStore::AddSecret(std::string value, std::string label) {
    if (value.empty()) return;
    std::lock_guard lock(mutex_);
    // A value registered again keeps its first label.
    for (const auto& s : secrets_)
        if (s.first == value) return;
    // Longer secrets first, so that one that contains another is replaced whole.
    auto at = secrets_.begin();
    while (at != secrets_.end() && at->first.size() >= value.size()) ++at;
    // Equal lengths keep their order of arrival: with lengths 86 and 16 held, another 16 goes last
    // and a 40 goes between them. The writer copies the list when it takes batches, so a secret
    // also covers events still queued at that moment.
    secrets_.insert(at, {std::move(value), std::move(label)});
}

std::string EventStore::Redacted(std::string text) const {
    std::lock_guard lock(mutex_);
    Redact(text, secrets_);
    return text;
}

int64_t EventStore::Run() const {
    std::lock_guard lock(mutex_);
    return run_;
}

int64_t EventStore::Written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

void EventStore::WriterLoop() {
    // Lives on this thread's stack, so the connection is opened, used and closed by one thread.
    Database db;
    const Reporter say = [this](LogLevel level, std::string text) { Say(level, std::move(text)); };
    // The loop runs even when this fails, so that batches are still taken and Flush does not wait
    // forever.
    bool open = db.Open(file_, say);
    int64_t run = 0;
    if (open) {
        auto now = std::chrono::system_clock::now().time_since_epoch();
        run = db.StartRun(LocalTimeText(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
    }
    {
        std::lock_guard lock(mutex_);
        run_ = run;
    }
    std::vector<Row> unwritten;  // a failed batch is tried again with the next one
    bool failing = false;
    for (;;) {
        std::vector<std::vector<Pending>> batches;
        Secrets secrets;
        {
            std::unique_lock lock(mutex_);
            // The condition is checked before sleeping, so a notification sent while the writer
            // was busy is not lost.
            wake_.wait(lock, [this] { return stopping_ || !batches_.empty(); });
            if (batches_.empty()) break;  // stopping, and everything is written
            batches.swap(batches_);
            // Copied with the batches, so that redacting and writing need no lock and Record,
            // EndFrame and AddSecret are not held up by the disk.
            secrets = secrets_;
            // Set under the same lock as the swap; otherwise Flush could see no batches and no
            // writing in between.
            writing_ = true;
        }
        for (auto& batch : batches) {
            for (auto& e : batch) {
                // Redaction comes before the dump, because the dump escapes quotes and backslashes
                // and a secret holding them would no longer match.
                Redact(e.name, secrets);
                Redact(e.parameters, secrets);
                // The text is a single line, and invalid UTF-8 is replaced instead of throwing,
                // since an exception leaving this thread would end the process.
                unwritten.push_back({LocalTimeText(e.unixMicros), std::move(e.service), std::move(e.name),
                                     e.parameters.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
            }
        }
        int64_t written = 0;
        if (open && run > 0) {
            // Rows left from a failed try come first, followed by all batches taken this round, in
            // one transaction.
            std::string why = db.Write(unwritten, run);
            if (why.empty()) {
                written = static_cast<int64_t>(unwritten.size());
                unwritten.clear();
                // Reported on a change only: one error when writing starts to fail and one message
                // when it works again.
                if (failing) say(LogLevel::Info, "Events are written to " + file_.string() + " again");
                failing = false;
            } else if (!failing) {
                failing = true;
                say(LogLevel::Error, "Events cannot be written to " + file_.string() + " (" + why + "); they are kept for another try");
            }
        } else {
            // Dropped so that they do not pile up in memory for the whole run.
            unwritten.clear();  // reported when the database could not be opened
        }
        {
            // Both change under one lock, so a caller returning from Flush finds Written already
            // up to date.
            std::lock_guard lock(mutex_);
            written_ += written;
            writing_ = false;
        }
        idle_.notify_all();
    }
    // Rows are left here only when the last write failed. The destructor logs this message after
    // the join.
    if (!unwritten.empty())
        say(LogLevel::Error, std::to_string(unwritten.size()) + " events could not be written to " + file_.string());
}

EventQueryResult QueryEvents(const fs::path& file, const EventQuery& query) {
    EventQueryResult result;
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        result.status = EventQueryResult::Status::Missing;
        result.message = file.string() + ": there is no events database (no events have been recorded)";
        return result;
    }
    sqlite3* db = nullptr;
    // Also drops rows read before the failure, so a caller gets either the complete result or
    // none.
    auto damaged = [&](const std::string& why) {
        result.status = EventQueryResult::Status::Damaged;
        result.message = file.string() + ": the events database cannot be read (" + why + ")";
        result.rows.clear();
    };
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        damaged(db ? sqlite3_errmsg(db) : "it cannot be opened");
        // A failed open can still leave a handle to release; closing a null one does nothing.
        sqlite3_close(db);
        return result;
    }
    sqlite3_busy_timeout(db, 5000);
    {
        // Each numbered parameter is bound once though it appears twice; an empty filter or a 0
        // switches its condition off. The last run is the highest one in events, so a run that was
        // started but has no rows does not count.
        std::string sql = std::string(kSelectColumns) +
                          " WHERE (?1 = '' OR service = ?1) AND (?2 = '' OR name = ?2)"
                          " AND (?3 = 0 OR run = (SELECT max(run) FROM events)) ORDER BY id";
        // The inner scope ends the statement before the connection is closed, which SQLite refuses
        // while a statement is open.
        Statement select(db, sql.c_str());
        if (!select) {
            damaged(sqlite3_errmsg(db));
        } else {
            select.Bind(1, query.service);
            select.Bind(2, query.name);
            select.Bind(3, int64_t{query.runs == EventRuns::Last ? 1 : 0});
            int step;
            while ((step = select.Step()) == SQLITE_ROW)
                result.rows.push_back(
                    {select.Int(0), select.Text(1), select.Int(2), select.Text(3), select.Text(4), select.Text(5)});
            // The loop stops at anything that is not a row; only SQLITE_DONE means that all rows
            // were read.
            if (step != SQLITE_DONE) damaged(sqlite3_errmsg(db));
        }
    }
    sqlite3_close(db);
    return result;
}

namespace {

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a "b" becomes "a ""b""".
std::string CsvField(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string FormatEvents(const std::vector<StoredEvent>& rows, EventFormat format) {
    std::string out;
    switch (format) {
        case EventFormat::Json: {
            auto list = nlohmann::ordered_json::array();
            for (const auto& r : rows) {
                // Parsed without exceptions, so that the parameters become nested JSON in the
                // output instead of a quoted string.
                auto params = nlohmann::ordered_json::parse(r.parameters, nullptr, false);
                if (params.is_discarded()) params = r.parameters;  // kept as text when it is not JSON
                list.push_back({{"id", r.id},
                                {"time", r.time},
                                {"run", r.run},
                                {"service", r.service},
                                {"name", r.name},
                                {"parameters", params}});
            }
            return list.dump(2) + "\n";
        }
        case EventFormat::Csv:
            out = "id,time,run,service,name,parameters\n";
            for (const auto& r : rows)
                out += std::to_string(r.id) + "," + CsvField(r.time) + "," + std::to_string(r.run) + "," +
                       CsvField(r.service) + "," + CsvField(r.name) + "," + CsvField(r.parameters) + "\n";
            return out;
        case EventFormat::Table: {
            std::vector<std::vector<std::string>> cells{{"id", "time", "run", "service", "name", "parameters"}};
            for (const auto& r : rows)
                cells.push_back({std::to_string(r.id), r.time, std::to_string(r.run), r.service, r.name, r.parameters});
            // Each column is as wide as its widest cell, with the header counted as a line.
            std::vector<size_t> width(cells[0].size(), 0);
            for (const auto& line : cells)
                for (size_t i = 0; i < line.size(); ++i) width[i] = std::max(width[i], line[i].size());
            for (const auto& line : cells) {
                std::string text;
                for (size_t i = 0; i < line.size(); ++i) {
                    text += line[i];
                    // Two spaces separate the columns: in a column 10 wide, "analytics" with its 9
                    // characters gets 10 - 9 + 2 = 3. The last column is not padded, so lines do
                    // not end in blanks.
                    if (i + 1 < line.size()) text += std::string(width[i] - line[i].size() + 2, ' ');
                }
                out += text + "\n";
            }
            return out;
        }
    }
    return out;
}

}  // namespace engine::services
