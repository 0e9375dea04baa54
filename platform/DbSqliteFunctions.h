#pragma once

// What SQLite lacks for our text rules: a Unicode case-insensitive collation (UNICASE) and lower, upper and
// like over all of Unicode; date_trunc by day or hour as PostgreSQL names it. And cafe_answer(n, value), through
// which a write hands values back without RETURNING (Database::execAnswering).

#include <QVariantList>

#include <sqlite3.h>

namespace cafe::dbdetail {

// Registers the collation and functions on one connection; raises DbError when SQLite refuses.
void registerSqliteFunctions(sqlite3* h);

// The slots cafe_answer(n, value) fills on this thread: a connection runs on one thread at a time, and the statement
// steps on the thread that asked for it.
constexpr int kAnswerSlots = 8;
QVariantList& answeredOnThisThread();

} // namespace cafe::dbdetail
