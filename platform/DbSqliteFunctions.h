#pragma once

// What SQLite lacks for our text rules: a Unicode case-insensitive collation (UNICASE) and lower, upper and
// like over all of Unicode; date_trunc by day or hour as PostgreSQL names it.

#include <sqlite3.h>

namespace cafe::dbdetail {

// Registers the collation and functions on one connection; raises DbError when SQLite refuses.
void registerSqliteFunctions(sqlite3* h);

} // namespace cafe::dbdetail
