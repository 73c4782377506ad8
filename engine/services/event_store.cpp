#include "engine/services/event_store.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>

#include "engine/core/log.h"
#include "engine/platform/new_file.h"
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

bool IsDamage(int code) {
    code &= 0xff;  // the primary code of an extended one
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// What is wrong with a database: empty when nothing is. `damaged` when SQLite finds the file
// damaged (corrupt, not a database, tables of another shape); otherwise it could not be read or
// written for now (a lock, a read-only file or folder, a full disk, an I/O error).
struct Problem {
    std::string why;
    bool damaged = false;
    explicit operator bool() const { return !why.empty(); }
};

// SQLite's words for what is wrong, which may quote names from the file: shown on one line, as
// text (see PrintableText).
std::string Why(std::string words) {
    std::replace(words.begin(), words.end(), '\n', ' ');
    return words.empty() ? std::string("unknown error") : PrintableText(words);
}

Problem ProblemOf(sqlite3* db) {
    return {Why(sqlite3_errmsg(db)), IsDamage(sqlite3_extended_errcode(db))};
}

// SQLite's quick check, and the shape of the tables of ours that are there: the one test of
// damage, of the writer (which sets a damaged file aside) and of the reader (which says so).
Problem Check(sqlite3* db) {
    {
        Statement check(db, "PRAGMA quick_check");
        if (!check) return ProblemOf(db);
        if (check.Step() != SQLITE_ROW) return ProblemOf(db);
        if (std::string verdict = check.Text(0); verdict != "ok") {
            // Its first finding, without the heading over them.
            constexpr std::string_view kHeading = "*** in database main ***\n";
            if (verdict.starts_with(kHeading)) verdict.erase(0, kHeading.size());
            return {Why(verdict.substr(0, verdict.find('\n'))), true};
        }
    }
    const std::pair<const char*, const char*> tables[] = {{"events", kSelectColumns},
                                                          {"runs", "SELECT run, started FROM runs"}};
    for (const auto& [table, columns] : tables) {
        Statement exists(db, "SELECT 1 FROM sqlite_master WHERE name = ?");
        if (!exists) return ProblemOf(db);
        exists.Bind(1, table);
        int step = exists.Step();
        if (step == SQLITE_DONE) continue;  // made by the writer when it opens the file
        if (step != SQLITE_ROW) return ProblemOf(db);
        Statement select(db, columns);
        if (!select) {
            Problem p = ProblemOf(db);
            // A name of ours for something else: a file of another shape, which no run can use.
            if ((sqlite3_extended_errcode(db) & 0xff) == SQLITE_ERROR) p.damaged = true;
            return p;
        }
    }
    return {};
}

// The first free "<name>.damaged[-N]" beside the file, or nothing.
fs::path AsideName(const fs::path& file) {
    std::error_code ec;
    for (int n = 1; n < 1000; ++n) {
        fs::path aside = file;
        aside += n == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(n);
        if (!fs::exists(fs::symlink_status(aside, ec))) return aside;
    }
    return {};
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

    // Opens the file, or creates it. A damaged one is moved aside and a new one started; any
    // other failure leaves the file where it is and says why (the writer tries again later).
    Problem Open(const fs::path& file, std::chrono::milliseconds lockWait, const Reporter& say) {
        std::error_code ec;
        bool existed = fs::exists(file, ec);
        Problem problem = TryOpen(file, lockWait);
        if (!problem) {
            if (!existed) say(LogLevel::Info, "Events are recorded in a new database: " + file.string());
            return {};
        }
        Close();
        if (!problem.damaged) return problem;
        fs::path aside = MoveAside(file);
        if (aside.empty()) return {"it is damaged (" + problem.why + ") and cannot be moved aside"};
        say(LogLevel::Warning, "The events database " + file.string() + " is damaged (" + problem.why +
                                   "); it is kept as " + aside.filename().string() + " and a new one is started");
        problem = TryOpen(file, lockWait);
        if (problem) Close();
        return problem;
    }

    // Adds this run's row; its number goes to `run`.
    Problem StartRun(const std::string& time, int64_t& run) {
        Statement insert(db_, "INSERT INTO runs(started) VALUES (?)");
        if (!insert) return ProblemOf(db_);
        insert.Bind(1, time);
        if (insert.Step() != SQLITE_DONE) return ProblemOf(db_);
        run = sqlite3_last_insert_rowid(db_);
        return {};
    }

    // Writes the rows in one transaction; nothing is written when it fails.
    Problem Write(const std::vector<Row>& rows, int64_t run) {
        if (Problem p = Run("BEGIN")) return p;
        Statement insert(db_, "INSERT INTO events(time, run, service, name, parameters) VALUES (?, ?, ?, ?, ?)");
        Problem p;
        if (!insert) p = ProblemOf(db_);
        for (size_t i = 0; !p && i < rows.size(); ++i) {
            const Row& r = rows[i];
            insert.Bind(1, r.time);
            insert.Bind(2, run);
            insert.Bind(3, r.service);
            insert.Bind(4, r.name);
            insert.Bind(5, r.parameters);
            if (insert.Step() != SQLITE_DONE) p = ProblemOf(db_);
            insert.Reset();
        }
        if (!p) p = Run("COMMIT");
        if (p) Exec(db_, "ROLLBACK");
        return p;
    }

    void Close() {
        // Clearing the handle makes Close repeatable: Open calls it after a failure and the
        // destructor calls it again.
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    Problem Run(const char* sql) {
        std::string why = Exec(db_, sql);
        if (why.empty()) return {};
        return {Why(why), IsDamage(sqlite3_extended_errcode(db_))};
    }

    // Nothing when the database is open and sound.
    Problem TryOpen(const fs::path& file, std::chrono::milliseconds lockWait) {
        std::error_code ec;
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        // Never through a symbolic link: the database, its log and its shared memory beside it
        // would be written where the link points.
        int rc = sqlite3_open_v2(file.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                                 nullptr);
        if (rc != SQLITE_OK) return db_ ? ProblemOf(db_) : Problem{sqlite3_errstr(rc)};
        sqlite3_busy_timeout(db_, static_cast<int>(lockWait.count()));
        // Write-ahead logging: a commit is one append to the log, and a committed batch survives
        // the process being killed (the operating system still holds the written pages).
        if (Problem p = Run("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;")) return p;
        if (Problem p = Check(db_)) return p;
        if (Problem p = Run("CREATE TABLE IF NOT EXISTS runs(run INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "started TEXT NOT NULL);"
                            "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "time TEXT NOT NULL, run INTEGER NOT NULL, service TEXT NOT NULL, "
                            "name TEXT NOT NULL, parameters TEXT NOT NULL);"
                            "CREATE INDEX IF NOT EXISTS events_by_run ON events(run);")) {
            // A name of ours taken by something else (an index, a view): a file of another shape.
            if ((sqlite3_extended_errcode(db_) & 0xff) == SQLITE_ERROR) p.damaged = true;
            return p;
        }
        return {};
    }

    // Moves the file (with its write-ahead log) to the first free "<name>.damaged[-N]".
    static fs::path MoveAside(const fs::path& file) {
        std::error_code ec;
        fs::path aside = AsideName(file);
        if (aside.empty()) return {};
        fs::rename(file, aside, ec);
        if (ec) return {};
        for (const char* extra : {"-wal", "-shm"}) {
            fs::path from = file, to = aside;
            from += extra;
            to += extra;
            if (fs::exists(from, ec)) fs::rename(from, to, ec);
        }
        return aside;
    }

    sqlite3* db_ = nullptr;
};

}  // namespace

EventStore::EventStore(fs::path file, std::chrono::milliseconds lockWait)
    : file_(std::move(file)), lockWait_(lockWait) {}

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

int64_t EventStore::NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void EventStore::Record(std::string_view service, std::string name, nlohmann::ordered_json parameters) {
    Record(service, std::move(name), std::move(parameters), NowMicros());
}

void EventStore::Record(std::string_view service, std::string name, nlohmann::ordered_json parameters,
                        int64_t unixMicros) {
    std::lock_guard lock(recordMutex_);
    recorded_.push_back({unixMicros, std::string(service), std::move(name), std::move(parameters)});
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

nlohmann::ordered_json EventStore::RedactedParameters(nlohmann::ordered_json parameters) const {
    std::lock_guard lock(mutex_);
    Redact(parameters, secrets_);
    return parameters;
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
    Database db;
    const Reporter say = [this](LogLevel level, std::string text) { Say(level, std::move(text)); };
    bool open = false;
    int64_t run = 0;
    std::vector<Row> unwritten;  // oldest first; they wait while the database cannot take them
    int64_t notKept = 0;         // past kMostUnstoredEvents while they waited
    std::string failing;         // why the last try failed; empty while storing works
    // One try at storing what waits: opening the database and adding the run's row first, as far
    // as that has not been done. The number of events written.
    auto store = [&]() -> int64_t {
        Problem p;
        if (!open) {
            p = db.Open(file_, lockWait_, say);
            open = !p;
        }
        if (open && run == 0) {
            auto now = std::chrono::system_clock::now().time_since_epoch();
            p = db.StartRun(LocalTimeText(std::chrono::duration_cast<std::chrono::microseconds>(now).count()), run);
            if (!p) {
                std::lock_guard lock(mutex_);
                run_ = run;
            }
        }
        if (!p && run > 0) p = db.Write(unwritten, run);
        if (p && open) {
            // Opened again at the next try: a file that was read-only, or a connection that met an
            // I/O error, may be writable by then.
            db.Close();
            open = false;
        }
        if (p) {
            if (failing.empty())
                say(LogLevel::Error, "Events are not being stored in " + file_.string() + " (" + p.why +
                                         "); they wait in memory and are tried again at the next frames");
            failing = p.why;
            return 0;
        }
        auto written = static_cast<int64_t>(unwritten.size());
        if (!failing.empty())
            say(LogLevel::Info, "Events are stored in " + file_.string() + " again (" + std::to_string(written) +
                                    " had waited)");
        failing.clear();
        unwritten.clear();
        return written;
    };
    for (bool last = false; !last;) {
        std::vector<std::vector<Pending>> batches;
        Secrets secrets;
        {
            std::unique_lock lock(mutex_);
            auto ready = [this] { return stopping_ || !batches_.empty(); };
            // While events wait, they are tried again a second after the last try at the latest.
            if (unwritten.empty())
                wake_.wait(lock, ready);
            else
                wake_.wait_for(lock, std::chrono::seconds(1), ready);
            last = stopping_;
            if (last && batches_.empty() && unwritten.empty()) break;  // everything is written
            batches.swap(batches_);
            secrets = secrets_;
            writing_ = true;
        }
        for (auto& batch : batches) {
            for (auto& e : batch) {
                if (!failing.empty() && unwritten.size() >= kMostUnstoredEvents) {
                    ++notKept;
                    continue;
                }
                Redact(e.name, secrets);
                Redact(e.parameters, secrets);
                unwritten.push_back({LocalTimeText(e.unixMicros), std::move(e.service), std::move(e.name),
                                     e.parameters.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
            }
        }
        int64_t written = unwritten.empty() ? 0 : store();
        {
            std::lock_guard lock(mutex_);
            written_ += written;
            writing_ = false;
        }
        idle_.notify_all();
    }
    if (!unwritten.empty() || notKept > 0)
        say(LogLevel::Error, std::to_string(static_cast<int64_t>(unwritten.size()) + notKept) +
                                 " events of this run could not be stored in " + file_.string() + " (" + failing + ")");
}

namespace {

// The length of the UTF-8 character at text[i], or 0 when the bytes there are not one (a stray
// continuation byte, an overlong form, a surrogate, past U+10FFFF, cut short).
size_t Utf8Length(std::string_view text, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // what the second byte may be
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() - i < length || byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

// C0 controls, DEL and the C1 controls (U+0080 to U+009F), given a character of `length` bytes at text[i].
bool IsControl(std::string_view text, size_t i, size_t length) {
    auto lead = static_cast<unsigned char>(text[i]);
    if (length == 1) return lead < 0x20 || lead == 0x7F;
    return length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

std::string Escaped(std::string_view text, bool controlsToo) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t length = Utf8Length(text, i);
        bool escape = length == 0 || (controlsToo && IsControl(text, i, length));
        length = std::max<size_t>(length, 1);
        if (!escape) {
            out.append(text.substr(i, length));
        } else {
            for (size_t k = i; k < i + length; ++k) {
                auto b = static_cast<unsigned char>(text[k]);
                out += {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
            }
        }
        i += length;
    }
    return out;
}

// JSON of valid UTF-8 with DEL and the C1 controls, which JSON allows as they are, in its escapes.
std::string WithoutRawControls(const std::string& json) {
    std::string out;
    out.reserve(json.size());
    for (size_t i = 0; i < json.size(); ++i) {
        auto b = static_cast<unsigned char>(json[i]);
        if (b == 0x7F) {
            out += "\\u007f";
        } else if (b == 0xC2 && i + 1 < json.size() && static_cast<unsigned char>(json[i + 1]) <= 0x9F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u00%02x", static_cast<unsigned char>(json[++i]));
            out += code;
        } else {
            out += json[i];
        }
    }
    return out;
}

bool FolderWritable(const fs::path& file) {
    return platform::CanCreateFilesIn(file.has_parent_path() ? file.parent_path() : fs::path("."));
}

bool HasWriteAheadLog(const fs::path& file) {
    fs::path wal = file;
    wal += "-wal";
    std::error_code ec;
    auto size = fs::file_size(wal, ec);
    return !ec && size > 0;
}

// A URI that opens the file as one that nothing changes: read without the shared-memory file that
// a write-ahead-logged database otherwise needs beside it.
std::string ImmutableUri(const fs::path& file) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::error_code ec;
    fs::path whole = fs::absolute(file, ec);
    std::string uri = "file:";
    for (char c : (ec ? file : whole).string()) {
        auto b = static_cast<unsigned char>(c);
        if (std::isalnum(b) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~')
            uri += c;
        else
            uri += {'%', kHex[b >> 4], kHex[b & 15]};
    }
    return uri + "?immutable=1";
}

// Reads the matching rows into `result`; what went wrong, if anything.
Problem ReadRows(sqlite3* db, const EventQuery& query, EventQueryResult& result) {
    {
        Statement exists(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'events'");
        if (!exists) return ProblemOf(db);
        int step = exists.Step();
        // No events yet (the writer makes its tables when it opens the file), unless what is
        // there is of another shape.
        if (step == SQLITE_DONE) return Check(db);
        if (step != SQLITE_ROW) return ProblemOf(db);
    }
    std::string sql = std::string(kSelectColumns) +
                      " WHERE (?1 = '' OR service = ?1) AND (?2 = '' OR name = ?2)"
                      " AND (?3 = 0 OR run = (SELECT max(run) FROM events)) ORDER BY id";
    Statement select(db, sql.c_str());
    if (!select) {
        Problem p = ProblemOf(db);
        Problem checked = Check(db);
        return checked ? checked : p;
    }
    select.Bind(1, query.service);
    select.Bind(2, query.name);
    select.Bind(3, int64_t{query.runs == EventRuns::Last ? 1 : 0});
    int step;
    while ((step = select.Step()) == SQLITE_ROW) {
        result.rows.push_back(
            {select.Int(0), select.Text(1), select.Int(2), select.Text(3), select.Text(4), select.Text(5)});
        if (!ReadParameters(result.rows.back().parameters)) ++result.unreadable;
    }
    if (step == SQLITE_DONE) return {};
    Problem p = ProblemOf(db);
    // Damaged only as the writer judges it, for the message says what the next run does.
    if (p.damaged) {
        Problem checked = Check(db);
        p.damaged = checked.damaged;
        if (checked.damaged) p.why = checked.why;
    }
    return p;
}

// Opens the file read-only (`uri`: as a URI) and reads from it.
Problem Read(const std::string& name, int flags, const EventQuery& query, EventQueryResult& result) {
    sqlite3* db = nullptr;
    Problem p;
    if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | flags, nullptr) != SQLITE_OK) {
        p = db ? ProblemOf(db) : Problem{"out of memory"};
    } else {
        sqlite3_busy_timeout(db, static_cast<int>(kEventsLockWait.count()));
        p = ReadRows(db, query, result);
    }
    sqlite3_close(db);
    if (p) {
        result.rows.clear();
        result.unreadable = 0;
    }
    return p;
}

}  // namespace

EventQueryResult QueryEvents(const fs::path& file, const EventQuery& query) {
    EventQueryResult result;
    const std::string name = PrintableText(file.string());
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        result.status = EventQueryResult::Status::Missing;
        result.message = name + ": there is no events database (no events have been recorded)";
        return result;
    }
    Problem p = Read(file.string(), 0, query, result);
    bool writable = FolderWritable(file);
    // In a folder that cannot be written SQLite cannot make the file it shares between readers;
    // when no write-ahead log holds events the file is all there is, and nothing can change it.
    if (p && !p.damaged && !writable && !HasWriteAheadLog(file)) p = Read(ImmutableUri(file), SQLITE_OPEN_URI, query, result);
    if (!p) return result;
    if (p.damaged) {
        result.status = EventQueryResult::Status::Damaged;
        fs::path aside = AsideName(file);
        result.message = name + ": the events database cannot be read: it is damaged (" + p.why + ")";
        result.message += writable && !aside.empty()
                              ? "; the next run keeps it beside as " + PrintableText(aside.filename().string()) +
                                    " and starts a new one (the saved record is not touched)"
                              : "; it stays as it is, for its folder cannot be written (a run there stores no events)";
        return result;
    }
    result.status = EventQueryResult::Status::Unreadable;
    result.message = name + ": the events database cannot be read (" + p.why + ")";
    if (!writable)
        result.message += HasWriteAheadLog(file)
                              ? ": its folder cannot be written, and its last events, in " +
                                    PrintableText(file.filename().string()) + "-wal, cannot be read without that"
                              : ": its folder cannot be written";
    return result;
}

std::optional<nlohmann::ordered_json> ReadParameters(std::string_view text) {
    using Json = nlohmann::ordered_json;
    // The parser keeps its own stack, and skips what is too deep without building it.
    bool tooDeep = false;
    Json::parser_callback_t keep = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
        bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (opens && depth >= kMostParameterDepth) tooDeep = true;
        return !tooDeep;
    };
    Json parameters = Json::parse(text.begin(), text.end(), keep, false);
    if (tooDeep || parameters.is_discarded() || !parameters.is_object()) return std::nullopt;
    return parameters;
}

std::string PrintableText(std::string_view text) {
    return Escaped(text, true);
}

size_t TextColumns(std::string_view printable) {
    return static_cast<size_t>(std::count_if(printable.begin(), printable.end(),
                                             [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string Utf8Text(std::string_view text) {
    return Escaped(text, false);
}

namespace {

std::string CsvField(const std::string& stored) {
    std::string s = PrintableText(stored);
    if (s.find_first_of(",\"") == std::string::npos) return s;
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
            using Json = nlohmann::ordered_json;
            auto list = Json::array();
            for (const auto& r : rows) {
                std::optional<Json> params = ReadParameters(r.parameters);
                list.push_back({{"id", r.id},
                                {"time", Utf8Text(r.time)},
                                {"run", r.run},
                                {"service", Utf8Text(r.service)},
                                {"name", Utf8Text(r.name)},
                                // kept as text when it cannot be read
                                {"parameters", params ? std::move(*params) : Json(Utf8Text(r.parameters))}});
            }
            return WithoutRawControls(list.dump(2, ' ', false, Json::error_handler_t::replace)) + "\n";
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
                cells.push_back({std::to_string(r.id), PrintableText(r.time), std::to_string(r.run),
                                 PrintableText(r.service), PrintableText(r.name), PrintableText(r.parameters)});
            std::vector<size_t> width(cells[0].size(), 0);
            for (const auto& line : cells)
                for (size_t i = 0; i < line.size(); ++i) width[i] = std::max(width[i], TextColumns(line[i]));
            for (const auto& line : cells) {
                std::string text;
                for (size_t i = 0; i < line.size(); ++i) {
                    text += line[i];
                    if (i + 1 < line.size()) text += std::string(width[i] - TextColumns(line[i]) + 2, ' ');
                }
                out += text + "\n";
            }
            return out;
        }
    }
    return out;
}

}  // namespace engine::services
