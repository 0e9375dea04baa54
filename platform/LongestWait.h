#pragma once

#include <chrono>

namespace cafe {

// The longest one statement may hold its caller with the data tier's waits as set and its own limits (a locator's
// own aside): on PostgreSQL a new connection's wait and a statement the server works on to its limit and a quarter
// of the answer wait more, on SQLite the wait for another program's lock; the longer of the two.
std::chrono::milliseconds longestStatementWait();

} // namespace cafe
