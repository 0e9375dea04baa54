#pragma once

#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <optional>

namespace cafe::admin {

// The fields of a record string as the readers take them: `count` fields from the left, the last one the rest
// of the string. Missing fields come back empty and `complete` tells whether the record held them all.
QStringList recordFields(const QString& record, int count, bool* complete = nullptr);
// Field `index` (from 0) of those, found without splitting the others: a grid asks for one cell at a time.
QString recordFieldAt(const QString& record, int index, int count);

// Conversions under the regional settings; nullopt where the text does not convert.
std::optional<double> numberOf(const QString& text);
// A whole number rounds half to even, as the regional conversion of whole numbers does everywhere.
std::optional<qint64> wholeNumberOf(const QString& text);
std::optional<bool> truthOf(const QString& text);
// A time of day, with or without seconds, or the time of a date and time.
std::optional<QTime> timeOf(const QString& text);

// A value of a recordset as a number: numbers as they are, texts under the regional settings.
std::optional<double> numberOf(const QVariant& value);

// Two-digit hours and minutes on the 24-hour clock.
QString shortTimeText(const QTime& time);

} // namespace cafe::admin
