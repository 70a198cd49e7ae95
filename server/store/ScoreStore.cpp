#include "store/ScoreStore.h"

#include "store/postgres/PostgresScoreStore.h"
#include "store/sqlite/SqliteScoreStore.h"

namespace vc::scored {

bool isPostgresDatabase(const std::string& database) {
    return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

std::string sqlitePath(const std::string& database) {
    return database.rfind("sqlite:", 0) == 0 ? database.substr(7) : database;
}

std::unique_ptr<ScoreStore> openScoreStore(const std::string& database) {
    if (isPostgresDatabase(database)) return std::make_unique<PostgresScoreStore>(database);
    return std::make_unique<SqliteScoreStore>(sqlitePath(database));
}

} // namespace vc::scored
