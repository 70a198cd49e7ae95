#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace vc::testing {

// A PostgreSQL server of the test's own: initdb and pg_ctl into a scratch folder, its unix
// socket in that folder and no TCP listener, so tests running at once never meet. As root it
// runs as "nobody" (initdb refuses root), the folder theirs.
class PostgresServer {
public:
    // Where initdb and pg_ctl are (Debian's /usr/lib/postgresql/N/bin, or PATH); empty when
    // PostgreSQL is not installed.
    static std::filesystem::path binaries();

    // Starts a fresh cluster; started() tells whether it did, and log() why not.
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    bool started() const { return started_; }
    std::string log() const;

    // A new empty database; its libpq URI.
    std::string createDatabase();
    std::string uri(const std::string& database) const;

    // pg_ctl stop (fast: open connections are cut) and start again, in the same folder.
    bool stop();
    bool start();

private:
    bool pgctl(const std::string& arguments);

    std::filesystem::path folder_;
    std::filesystem::path bin_;
    int port_ = 0;
    int databases_ = 0;
    bool started_ = false;
};

// Runs statements of the test's own on a database; each row's columns as text, joined by "|".
// Fails the test with libpq's message when they fail.
std::vector<std::string> sqlRows(const std::string& uri, const std::string& sql);
void sqlExec(const std::string& uri, const std::string& sql);

} // namespace vc::testing
