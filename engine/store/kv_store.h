#pragma once
// The key/value store of text values: one SQLite file, table prefs(key TEXT PRIMARY KEY,
// value TEXT NOT NULL). Changes are kept in memory until Save(), which writes them to the device
// in one atomic, durable transaction. While a store is open, SQLite keeps its write-ahead log
// beside the file (prefs.db-wal); it is folded back into prefs.db when the store closes.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace engine {

class KeyValueStore {
public:
    // A store that lives in memory only (Save() keeps the values and writes nothing).
    KeyValueStore();
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    enum class Access {
        ReadWrite,  // the file (and its folder) is created when missing
        ReadOnly,   // for reading what was saved: nothing is created or written, so that a read-only
                    // folder or a full disk still shows it; a file that is not there reads as empty
    };
    // Opens the file. On failure returns null and sets `error` to a clear message.
    static std::unique_ptr<KeyValueStore> Open(const std::filesystem::path& file, std::string* error,
                                               Access access = Access::ReadWrite);

    bool HasKey(const std::string& key) const;
    std::optional<std::string> Get(const std::string& key) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    void Set(const std::string& key, const std::string& value);
    void Delete(const std::string& key);
    void DeleteAll();
    // All keys and values in key order.
    std::vector<std::pair<std::string, std::string>> Entries() const;

    // Writes every change since the last save to the device, atomically and durably. Returns false
    // (with an error line in the log) when the write failed; the changes are then kept for a retry.
    // A store opened read-only never writes: its saves fail.
    bool Save();
    bool HasUnsavedChanges() const { return !changed_.empty() || clearAll_; }
    // How many saves have failed since the store was opened, so that a run can tell at its end.
    int FailedSaves() const { return failedSaves_; }
    // False for a store in memory only, whose saves write nothing (one opened read-only whose file
    // was not there too).
    bool OnDevice() const { return db_ != nullptr; }
    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::map<std::string, std::string> values_;
    std::set<std::string> changed_;  // set or deleted since the last save
    bool clearAll_ = false;
    bool readOnly_ = false;
    int failedSaves_ = 0;
};

}  // namespace engine
