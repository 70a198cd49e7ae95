/*
 * Lends out libpq connections and runs each statement as a send followed by waits with a deadline.
 * lease() takes an idle connection or opens one, the Lease runs statements through await() and
 * readable(), and its destructor gives the connection back to be kept or closed. leased_ counts
 * the slots taken and idle_ holds the connections at rest, both under mutex_; connecting is done
 * outside that lock. A lease marked broken has its connection closed instead of returned to idle_.
 */
#include "store/postgres/PostgresConnectionPool.h"

#include <libpq-fe.h>

#include <poll.h>

namespace vc::scored {
namespace {

using Clock = std::chrono::steady_clock;

PgResult noResult() { return PgResult(nullptr, PQclear); }

// libpq's message as one line for the log.
std::string oneLine(std::string message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    for (char& c : message)
        if (c == '\n') c = ' ';
    return message;
}

std::string connectionError(pg_conn* connection) {
    return oneLine(connection ? PQerrorMessage(connection) : "out of memory");
}

} // namespace

PostgresConnectionPool::PostgresConnectionPool(std::string connectionString, std::size_t size, Setup setup)
    : connectionString_(std::move(connectionString)), size_(size), setup_(std::move(setup)) {}

// Closes the idle connections only. A lease points back to its pool, so it must be gone before the
// pool is.
PostgresConnectionPool::~PostgresConnectionPool() {
    for (pg_conn* connection : idle_) PQfinish(connection);
}

std::string PostgresConnectionPool::Lease::describe() const {
    // What libpq connected to, which holds no password whatever the connection string held.
    std::string text = std::string("PostgreSQL ") + PQhost(connection_) + ":" + PQport(connection_);
    return text + " database " + PQdb(connection_) + " as " + PQuser(connection_);
}

pg_conn* PostgresConnectionPool::connect(std::string& error) {
    // A connect_timeout of our own unless the string sets one: libpq waits for ever by default.
    // Later parameters win, and the expanded string comes after ours.
    const char* keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {connectSeconds, "velmor-scored", connectionString_.c_str(), nullptr};
    pg_conn* connection = PQconnectdbParams(keywords, values, 1);
    // PQstatus calls a null connection bad and PQfinish accepts null, so one branch serves both
    // failures. A connection that failed must still be finished, or its memory leaks.
    if (PQstatus(connection) != CONNECTION_OK) {
        error = "connecting to the database: " + connectionError(connection);
        PQfinish(connection);
        return nullptr;
    }
    if (setup_ && !setup_(connection, error)) {
        PQfinish(connection);
        return nullptr;
    }
    return connection;
}

PostgresConnectionPool::Lease PostgresConnectionPool::lease(std::string& error) {
    pg_conn* connection = nullptr;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // An idle connection is used before a new one is opened, so those out and those idle
        // together stay within size_. With size_ 4, three out and one idle, the idle one goes;
        // with four out the caller waits.
        if (!returned_.wait_for(lock, leaseWait, [this] { return !idle_.empty() || leased_ < size_; })) {
            error = "no database connection came free within " + std::to_string(leaseWait.count()) + " ms";
            return {};
        }
        // Counted before connecting, so the slot is taken while the mutex is free and other
        // threads cannot open too many.
        ++leased_;
        if (!idle_.empty()) {
            connection = idle_.back();
            idle_.pop_back();
        }
    }
    if (!connection) connection = connect(error);
    if (!connection) {
        // Gives back the slot counted above; there is no connection to close.
        giveBack(nullptr, true);
        return {};
    }
    return Lease(this, connection);
}

PgResult PostgresConnectionPool::prepared(const char* statement, const std::vector<std::string>& parameters,
                                          std::string& error) {
    Lease leased = lease(error);
    return leased ? leased.prepared(statement, parameters, error) : noResult();
}

// Matches one ++leased_ in lease(). A broken connection frees its slot as well, so the next lease
// can open a fresh one.
void PostgresConnectionPool::giveBack(pg_conn* connection, bool broken) {
    if (connection && broken) PQfinish(connection);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --leased_;
        if (connection && !broken) idle_.push_back(connection);
    }
    returned_.notify_one();
}

// PQstatus catches a lost connection that no statement has marked. Nothing here ends a
// transaction, so whoever began one must end it before the lease goes.
PostgresConnectionPool::Lease::~Lease() {
    if (pool_ && connection_) pool_->giveBack(connection_, broken_ || PQstatus(connection_) != CONNECTION_OK);
}

PgResult PostgresConnectionPool::Lease::prepared(const char* statement, const std::vector<std::string>& parameters,
                                                 std::string& error, int bytes) {
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    // With bytes 2, five parameters get the formats 0, 0, 1, 0, 0. libpq ignores the length of a
    // text value and reads to its first zero byte; only the raw one goes by its length.
    for (const std::string& p : parameters) {
        formats.push_back(static_cast<int>(values.size()) == bytes ? 1 : 0);
        values.push_back(p.c_str());
        lengths.push_back(static_cast<int>(p.size()));
    }
    const bool sent = PQsendQueryPrepared(connection_, statement, static_cast<int>(values.size()), values.data(),
                                          lengths.data(), formats.data(), 0) == 1;
    return await(sent, error);
}

PgResult PostgresConnectionPool::Lease::command(const char* sql, std::string& error) {
    return await(PQsendQuery(connection_, sql) == 1, error);
}

bool PostgresConnectionPool::Lease::readable(Clock::time_point deadline, std::string& error) {
    // Awaited without blocking, so a database that stops answering (stopped, its host gone)
    // costs answerWait and a dropped connection, never a request thread for good.
    while (PQisBusy(connection_)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            broken_ = true;
            error = "the database did not answer within " + std::to_string(answerWait.count()) + " ms";
            return false;
        }
        pollfd p{PQsocket(connection_), POLLIN, 0};
        // A poll cut short by a signal goes round again, with the time left worked out anew. After
        // a timeout PQconsumeInput finds nothing, and the next turn ends at the deadline.
        if (::poll(&p, 1, static_cast<int>(left)) < 0) continue;
        if (PQconsumeInput(connection_) != 1) {
            broken_ = true;
            error = connectionError(connection_);
            return false;
        }
    }
    return true;
}

PgResult PostgresConnectionPool::Lease::await(bool sent, std::string& error) {
    if (!sent || PQflush(connection_) != 0) {
        broken_ = true;
        error = connectionError(connection_);
        return noResult();
    }
    if (!readable(Clock::now() + answerWait, error)) return noResult();
    // The last result of the command is the one that tells; the others are cleared.
    PgResult last = noResult();
    // Read until null, or the connection takes no further command. A text of several statements
    // gives a result for each, and an error ends the rest, so the last result shows it.
    while (pg_result* next = PQgetResult(connection_)) {
        last.reset(next);
        if (!readable(Clock::now() + answerWait, error)) return noResult();
    }
    const ExecStatusType status = last ? PQresultStatus(last.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return last;
    error = last ? oneLine(PQresultErrorMessage(last.get())) : connectionError(connection_);
    // Whatever failed, a fresh connection is the safe one: no half-open transaction, no plan
    // prepared against a table that has since changed.
    broken_ = true;
    return noResult();
}

} // namespace vc::scored
