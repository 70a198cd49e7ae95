#pragma once
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace vc::scored {

// A statement prepared at its first use (so that a failure to prepare is the connection's last
// error when its step reports it), finalized when it goes.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql) : db_(db), sql_(sql) {}
    ~SqliteStatement() { sqlite3_finalize(statement_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    int parameters() { return prepared() ? sqlite3_bind_parameter_count(statement_) : 0; }
    SqliteStatement& bind(int index, const std::string& text) {
        if (prepared()) sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    SqliteStatement& bindBlob(int index, const std::string& bytes) {
        if (prepared()) sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    SqliteStatement& bind(int index, std::int64_t value) {
        if (prepared()) sqlite3_bind_int64(statement_, index, value);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return prepared() ? sqlite3_step(statement_) : SQLITE_ERROR; }
    // For the next run with new values.
    void reset() { sqlite3_reset(statement_); }
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    std::string text(int column) const {
        const void* bytes = sqlite3_column_blob(statement_, column);
        return bytes ? std::string(static_cast<const char*>(bytes),
                                   static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                     : std::string();
    }

private:
    bool prepared() { return statement_ || sqlite3_prepare_v2(db_, sql_, -1, &statement_, nullptr) == SQLITE_OK; }

    sqlite3* const db_;
    const char* const sql_;
    sqlite3_stmt* statement_ = nullptr;
};

} // namespace vc::scored
