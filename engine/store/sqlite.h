#pragma once
// The little of SQLite that the engine's databases share: a prepared statement that finalises
// itself, and running SQL that returns no rows. The key/value store uses it, and so does any
// module above that keeps a database of its own (the events of the local services).

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::sqlite {

class Statement {
public:
    // A statement that failed to prepare tests false; the database's message says why.
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return stmt_ != nullptr; }
    bool Bind(int index, std::string_view text) {
        return sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
               SQLITE_OK;
    }
    bool Bind(int index, int64_t value) { return sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK; }
    int Step() { return sqlite3_step(stmt_); }
    // Ready to run again, with no values bound.
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    std::string Text(int column) const {
        const unsigned char* t = sqlite3_column_text(stmt_, column);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                 : std::string();
    }
    int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs SQL that returns no rows: empty when it ran, else the database's message.
inline std::string Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
    std::string why = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return why.empty() ? std::string("unknown error") : why;
}

}  // namespace engine::sqlite
