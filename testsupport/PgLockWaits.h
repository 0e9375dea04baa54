#pragma once

#include "platform/Database.h"

namespace cafe::test {

// The connections to `db`'s PostgreSQL database that wait on a lock now.
inline qint64 pgLockWaiters(Database& db)
{
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                               "wait_event_type = 'Lock'"))
        .toLongLong();
}

} // namespace cafe::test
