#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace vc::scored {

// A query's result, cleared when it goes.
using PgResult = std::unique_ptr<pg_result, void (*)(pg_result*)>;

// A few libpq connections shared by the request threads and the writer. Connections are opened
// when first wanted and dropped after any failure, so a database that went away, refused or
// hung is reached again by the next lease once it is back: no restart needed. Every wait is
// bounded: for a free connection, for the connection itself, for each answer.
class PostgresConnectionPool {
public:
    // Prepares the statements on a new connection; false with error when it cannot.
    using Setup = std::function<bool(pg_conn*, std::string& error)>;

    static constexpr std::chrono::milliseconds leaseWait{2000};   // for a free connection
    static constexpr std::chrono::milliseconds answerWait{5000};  // for any one answer
    static constexpr const char* connectSeconds = "3";           // libpq's connect_timeout

    PostgresConnectionPool(std::string connectionString, std::size_t size, Setup setup);
    ~PostgresConnectionPool();
    PostgresConnectionPool(const PostgresConnectionPool&) = delete;
    PostgresConnectionPool& operator=(const PostgresConnectionPool&) = delete;

    // One connection, for one thread, until it goes back.
    class Lease {
    public:
        Lease() = default;
        ~Lease();
        // Handed out as it is made, never moved.
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        explicit operator bool() const { return connection_ != nullptr; }

        // Runs a prepared statement with text parameters, but the one at index bytes (if any)
        // as raw bytes; null with error when it fails or no answer comes in time, and then the
        // connection is dropped.
        PgResult prepared(const char* statement, const std::vector<std::string>& parameters, std::string& error,
                          int bytes = -1);
        // Runs a command of our own text without parameters (BEGIN, COMMIT, the schema steps).
        PgResult command(const char* sql, std::string& error);
        // Host, port, database and user, never the password.
        std::string describe() const;
    private:
        friend class PostgresConnectionPool;
        Lease(PostgresConnectionPool* pool, pg_conn* connection) : pool_(pool), connection_(connection) {}
        PgResult await(bool sent, std::string& error);
        // Waits until a whole result can be read without blocking; false (broken) when the
        // connection fails or the deadline passes.
        bool readable(std::chrono::steady_clock::time_point deadline, std::string& error);
        PostgresConnectionPool* pool_ = nullptr;
        pg_conn* connection_ = nullptr;
        bool broken_ = false;
    };

    // A connection within leaseWait; an empty lease with error when there is none.
    Lease lease(std::string& error);
    // One statement on a connection leased for it alone.
    PgResult prepared(const char* statement, const std::vector<std::string>& parameters, std::string& error);

private:
    pg_conn* connect(std::string& error);
    void giveBack(pg_conn* connection, bool broken);

    const std::string connectionString_;
    const std::size_t size_;
    const Setup setup_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<pg_conn*> idle_;
    std::size_t leased_ = 0; // connections out, or being opened
};

} // namespace vc::scored
