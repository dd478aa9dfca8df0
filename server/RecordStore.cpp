/*
 * Chooses the store by the form of the database text: a PostgreSQL URL opens the shared store,
 * anything else is taken as a SQLite path and wrapped in the memory cache.
 */
#include "RecordStore.h"

#include "CachedRecordStore.h"
#include "PostgresRecordStore.h"
#include "SqliteRecordStore.h"

namespace blockfall::server {

bool RecordStore::IsPostgresUrl(const std::string& database) {
    return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

std::unique_ptr<RecordStore> RecordStore::Open(const std::string& database, unsigned connections,
                                               std::function<void(const std::string&)> noteState, DigestOf digestOf) {
    if (IsPostgresUrl(database)) {
        return std::make_unique<PostgresRecordStore>(database, connections, PostgresRecordStore::StartWhenDown,
                                                     std::move(noteState), std::move(digestOf));
    }
    return std::make_unique<CachedRecordStore>(
        std::make_unique<SqliteRecordStore>(database, std::move(digestOf), std::move(noteState)));
}

}  // namespace blockfall::server
