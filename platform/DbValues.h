#pragma once

// Values between Qt and the backends: what is bound, and how a column read back is typed.

#include "platform/Database.h"

#include <QDateTime>
#include <QTime>
#include <QVariant>

namespace cafe::dbdetail {

// The value bound for a parameter; raises DbError (InvalidArgument) for one the layer cannot pass on.
QVariant bindValue(const QVariant& v, Database::Backend backend);

// What an SQLite column's declared type says its values are.
enum class Kind { Storage, Integer, Real, Bool, DateTime, Time, Text };
Kind kindOfDeclType(const char* declType);
// An SQLite value read back as its column's kind.
QVariant typedValue(const QVariant& raw, Kind kind);
// A PostgreSQL value read back: integers as qint64, reals as double.
QVariant pgValue(const QVariant& raw);

} // namespace cafe::dbdetail
