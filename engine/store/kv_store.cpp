/*
 * Holds the whole prefs table in a map, so reads and edits never touch the database. Edits also
 * mark what differs from the file, as a set of keys and a flag for a full clear. Save turns those
 * marks into one transaction and drops them once it has committed, so a failed save can simply be
 * tried again.
 */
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

}  // namespace

KeyValueStore::KeyValueStore() = default;

KeyValueStore::~KeyValueStore() {
    if (db_) sqlite3_close(db_);
}

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::filesystem::path& file, std::string* error) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    sqlite3* db = nullptr;
    // NOMUTEX leaves the connection without a lock of its own, so two threads must not use one
    // store at the same time.
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = file.string() + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // SQLite can hand back a connection even when opening fails, and it still has to be
        // closed; closing null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    std::string why;
    // Write-ahead logging with full sync: a save appends to the log and syncs it once, so it is
    // atomic (a half-written save is never seen) and durable; the log folds back into the file.
    if (!Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", &why) ||
        !Exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)", &why)) {
        if (error) *error = file.string() + ": " + why;
        sqlite3_close(db);
        return nullptr;
    }
    auto store = std::make_unique<KeyValueStore>();
    store->file_ = file;
    store->db_ = db;
    // The store owns the connection by now, so the failure returns below need no close. This
    // statement is declared after the store and is therefore finalised first, as closing requires.
    Statement read(db, "SELECT key, value FROM prefs");
    if (!read) {
        if (error) *error = file.string() + ": " + sqlite3_errmsg(db);
        return nullptr;
    }
    int step;
    while ((step = read.Step()) == SQLITE_ROW) store->values_[read.Text(0)] = read.Text(1);
    if (step != SQLITE_DONE) {
        if (error) *error = file.string() + ": " + sqlite3_errmsg(db);
        return nullptr;
    }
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
    if (!db_) {
        changed_.clear();
        clearAll_ = false;
        return true;
    }
    if (changed_.empty() && !clearAll_) return true;
    std::string error;
    // Takes the write lock at once, so a busy database shows here and not halfway through the
    // writes.
    if (!Exec(db_, "BEGIN IMMEDIATE", &error)) {
        log::Error("Saving " + file_.string() + " failed: " + error);
        ++failedSaves_;
        return false;
    }
    bool ok = true;
    // Has to run before the puts, or it would wipe the values set since the clear.
    if (clearAll_) ok = Exec(db_, "DELETE FROM prefs", &error);
    Statement put(db_, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    Statement del(db_, "DELETE FROM prefs WHERE key = ?1");
    ok = ok && put && del;
    for (auto it = changed_.begin(); ok && it != changed_.end(); ++it) {
        auto v = values_.find(*it);
        // The map's present state decides, not the history: setting a key and then deleting it
        // runs one delete.
        Statement& s = v != values_.end() ? put : del;
        // A statement that has been stepped must be reset before it takes new values.
        s.Reset();
        ok = s.Bind(1, *it) && (v == values_.end() || s.Bind(2, v->second)) && s.Step() == SQLITE_DONE;
    }
    // Fetched before the rollback, which would replace the connection's last message.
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
