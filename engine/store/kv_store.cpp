#include "engine/store/kv_store.h"

#include "engine/core/log.h"
#include "engine/store/sqlite.h"

namespace engine {

namespace {

using sqlite::Statement;

// Runs SQL that returns no rows; false, with the database's message in `error`, when it fails.
bool Exec(sqlite3* db, const char* sql, std::string* error) {
    std::string why = sqlite::Exec(db, sql);
    if (why.empty()) return true;
    if (error) *error = why;
    return false;
}

// Every entry of the table into `values`: empty when they were read, else the database's message.
// A database without the table (one whose creation was cut short) holds no entries.
std::string ReadEntries(sqlite3* db, std::map<std::string, std::string>& values) {
    Statement read(db, "SELECT key, value FROM prefs");
    if (!read) {
        Statement table(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'");
        return table && table.Step() == SQLITE_DONE ? std::string() : std::string(sqlite3_errmsg(db));
    }
    int step;
    while ((step = read.Step()) == SQLITE_ROW) values[read.Text(0)] = read.Text(1);
    return step == SQLITE_DONE ? std::string() : std::string(sqlite3_errmsg(db));
}

// Opens `file` for reading only and reads its entries into `values`: empty when it did, else the
// database's message. `parameters` are those of SQLite's file URIs ("immutable=1").
std::string OpenReadOnly(const std::filesystem::path& file, sqlite3*& db, std::map<std::string, std::string>& values,
                         const std::string& parameters = "") {
    std::string uri = "file://";  // an empty authority: the path follows
    std::error_code ec;
    for (char c : std::filesystem::absolute(file, ec).string()) {
        if (c == '%' || c == '?' || c == '#') {
            static const char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[static_cast<unsigned char>(c) >> 4];
            uri += kHex[static_cast<unsigned char>(c) & 15];
        } else {
            uri += c;
        }
    }
    if (!parameters.empty()) uri += "?" + parameters;
    int rc = sqlite3_open_v2(uri.c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_busy_timeout(db, 5000);
    values.clear();
    return ReadEntries(db, values);
}

// The store is never opened through a symbolic link, of its file or of the files SQLite keeps
// beside it; when one is there, a failure to open says so.
std::string SymbolicLinkBeside(const std::filesystem::path& file) {
    for (const char* beside : {"", "-wal", "-shm", "-journal"}) {
        std::error_code ec;
        const std::filesystem::path name = file.string() + beside;
        if (std::filesystem::is_symlink(name, ec))
            return " (" + name.filename().string() + " is a symbolic link, which is not followed)";
    }
    return {};
}

}  // namespace

KeyValueStore::KeyValueStore() = default;

KeyValueStore::~KeyValueStore() {
    if (db_) sqlite3_close(db_);
}

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::filesystem::path& file, std::string* error,
                                                   Access access) {
    auto fail = [&](sqlite3* db, const std::string& why) -> std::unique_ptr<KeyValueStore> {
        if (error) *error = file.string() + ": " + why + SymbolicLinkBeside(file);
        sqlite3_close(db);
        return nullptr;
    };
    auto store = std::make_unique<KeyValueStore>();
    store->file_ = file;
    if (access == Access::ReadOnly) {
        store->readOnly_ = true;
        std::error_code ec;
        if (!std::filesystem::exists(file, ec) && !ec) return store;  // nothing was saved
        sqlite3* db = nullptr;
        std::string why = OpenReadOnly(file, db, store->values_);
        // Reading a file in write-ahead mode needs its shared-memory file beside it, which a folder
        // that cannot be written, or a full disk, does not let SQLite make or use. With no log beside
        // the file, or an empty one (as such a try leaves), the file alone holds everything saved,
        // and nobody writes it who cannot use that memory either: it is read as a file that does not
        // change.
        const std::filesystem::path log = file.string() + "-wal";
        if (!why.empty() && (!std::filesystem::exists(log, ec) || std::filesystem::file_size(log, ec) == 0) && !ec) {
            sqlite3_close(db);
            db = nullptr;
            why = OpenReadOnly(file, db, store->values_, "immutable=1");
        }
        if (!why.empty()) return fail(db, why);
        store->db_ = db;
        return store;
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    sqlite3* db = nullptr;
    // Never through a symbolic link: the store is written, and its log and shared memory beside it
    // would follow the link's target.
    int rc = sqlite3_open_v2(file.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    if (rc != SQLITE_OK) return fail(db, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_busy_timeout(db, 5000);
    std::string why;
    // Write-ahead logging with full sync: a save appends to the log and syncs it once, so it is
    // atomic (a half-written save is never seen) and durable; the log folds back into the file.
    if (!Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", &why) ||
        !Exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)", &why) ||
        !(why = ReadEntries(db, store->values_)).empty())
        return fail(db, why);
    store->db_ = db;
    return store;
}

bool KeyValueStore::HasKey(const std::string& key) const { return values_.count(key) > 0; }

std::optional<std::string> KeyValueStore::Get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void KeyValueStore::Set(const std::string& key, const std::string& value) {
    values_[key] = value;
    changed_.insert(key);
}

void KeyValueStore::Delete(const std::string& key) {
    // A key that is not in the map has no row to remove, or its removal is already marked.
    if (values_.erase(key) > 0) changed_.insert(key);
}

void KeyValueStore::DeleteAll() {
    values_.clear();
    // Clearing the table covers the older marks; keys set afterwards are marked anew.
    changed_.clear();
    clearAll_ = true;
}

std::vector<std::pair<std::string, std::string>> KeyValueStore::Entries() const {
    return {values_.begin(), values_.end()};
}

bool KeyValueStore::Save() {
    if (readOnly_ && HasUnsavedChanges()) {
        log::Error("Saving " + file_.string() + " failed: the store was opened for reading only");
        ++failedSaves_;
        return false;
    }
    if (!db_) {
        changed_.clear();
        clearAll_ = false;
        return true;
    }
    if (changed_.empty() && !clearAll_) return true;
    std::string error;
    if (!Exec(db_, "BEGIN IMMEDIATE", &error)) {
        log::Error("Saving " + file_.string() + " failed: " + error);
        ++failedSaves_;
        return false;
    }
    bool ok = true;
    if (clearAll_) ok = Exec(db_, "DELETE FROM prefs", &error);
    Statement put(db_, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    Statement del(db_, "DELETE FROM prefs WHERE key = ?1");
    ok = ok && put && del;
    for (auto it = changed_.begin(); ok && it != changed_.end(); ++it) {
        auto v = values_.find(*it);
        Statement& s = v != values_.end() ? put : del;
        s.Reset();
        ok = s.Bind(1, *it) && (v == values_.end() || s.Bind(2, v->second)) && s.Step() == SQLITE_DONE;
    }
    if (!ok && error.empty()) error = sqlite3_errmsg(db_);
    if (ok && !Exec(db_, "COMMIT", &error)) ok = false;
    if (!ok) {
        Exec(db_, "ROLLBACK", nullptr);
        log::Error("Saving " + file_.string() + " failed: " + error);
        ++failedSaves_;
        return false;
    }
    changed_.clear();
    clearAll_ = false;
    return true;
}

}  // namespace engine
