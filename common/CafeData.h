#pragma once

#include <QString>

namespace cafe {

// The cafe's data folder that scripts/run.sh uses: $CAFE_DATA, else ~/.local/share/cafe.
QString cafeDataFolder();
// The SQLite cafe database that scripts/run.sh makes there (Cafe.db), when it exists; else empty. The programs
// that ask for a database offer it while nothing else is set.
QString existingCafeDatabase();

} // namespace cafe
