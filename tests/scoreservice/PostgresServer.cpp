#include "PostgresServer.h"

#include <libpq-fe.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace vc::testing {
namespace {

constexpr uid_t nobody = 65534;

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

} // namespace

std::filesystem::path PostgresServer::binaries() {
    std::vector<std::filesystem::path> found;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored))
        if (std::filesystem::exists(entry.path() / "bin" / "pg_ctl")) found.push_back(entry.path() / "bin");
    if (!found.empty()) {
        // The newest: version folders are numbers.
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            return std::atoi(a.parent_path().filename().c_str()) < std::atoi(b.parent_path().filename().c_str());
        });
        return found.back();
    }
    if (const char* path = std::getenv("PATH")) {
        std::istringstream dirs(path);
        for (std::string dir; std::getline(dirs, dir, ':');)
            if (!dir.empty() && ::access((dir + "/pg_ctl").c_str(), X_OK) == 0 &&
                ::access((dir + "/initdb").c_str(), X_OK) == 0)
                return dir;
    }
    return {};
}

PostgresServer::PostgresServer() {
    bin_ = binaries();
    if (bin_.empty()) return;
    char pattern[] = "/tmp/velmor-pg-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    folder_ = pattern;
    if (::geteuid() == 0 && ::chown(folder_.c_str(), nobody, nobody) != 0) return;
    // The port only names the socket file and the shared memory, both private to the folder and
    // this server; the process id keeps servers of parallel tests apart all the same.
    port_ = 20000 + static_cast<int>(::getpid() % 40000);
    // No fsync: the tests kill the service, never the database's machine.
    started_ = run(std::string(::geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "") +
                   quoted(bin_ / "initdb") + " -D " + quoted(folder_ / "data") +
                   " -U velmor --auth=trust -E UTF8 --locale=C -N >" + quoted(folder_ / "initdb.log") + " 2>&1") &&
               start();
}

PostgresServer::~PostgresServer() {
    if (started_) pgctl("stop -m immediate");
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

std::string PostgresServer::log() const {
    std::string text;
    for (const char* file : {"initdb.log", "server.log"}) {
        std::ifstream in(folder_ / file);
        std::ostringstream content;
        content << in.rdbuf();
        text += content.str();
    }
    return text;
}

bool PostgresServer::pgctl(const std::string& arguments) {
    return run(std::string(::geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "") +
               quoted(bin_ / "pg_ctl") + " -D " + quoted(folder_ / "data") + " -l " + quoted(folder_ / "server.log") +
               " " + arguments + " >/dev/null 2>&1");
}

bool PostgresServer::start() {
    return pgctl("-w -t 60 -o \"-p " + std::to_string(port_) + " -k " + folder_.string() +
                 " -c listen_addresses='' -c fsync=off -c max_connections=200\" start");
}

bool PostgresServer::stop() { return pgctl("-w -t 60 -m fast stop"); }

std::string PostgresServer::uri(const std::string& database) const {
    return "postgresql://velmor@/" + database + "?host=" + folder_.string() + "&port=" + std::to_string(port_);
}

std::string PostgresServer::createDatabase() {
    const std::string name = "scores" + std::to_string(++databases_);
    sqlExec(uri("postgres"), "CREATE DATABASE " + name);
    return uri(name);
}

std::vector<std::string> sqlRows(const std::string& uri, const std::string& sql) {
    std::unique_ptr<PGconn, void (*)(PGconn*)> connection(PQconnectdb(uri.c_str()), PQfinish);
    std::vector<std::string> rows;
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        ADD_FAILURE() << "connecting to " << uri << ": " << PQerrorMessage(connection.get());
        return rows;
    }
    std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(connection.get(), sql.c_str()), PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        ADD_FAILURE() << sql << ": " << PQerrorMessage(connection.get());
        return rows;
    }
    for (int r = 0; r < PQntuples(result.get()); ++r) {
        std::string row;
        for (int c = 0; c < PQnfields(result.get()); ++c) row += (c ? "|" : "") + std::string(PQgetvalue(result.get(), r, c));
        rows.push_back(row);
    }
    return rows;
}

void sqlExec(const std::string& uri, const std::string& sql) { sqlRows(uri, sql); }

} // namespace vc::testing
