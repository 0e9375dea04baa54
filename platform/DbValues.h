#pragma once

// Values between Qt and the backends: what is bound, and how a column read back is typed.

#include "platform/Database.h"

#include <QDateTime>
#include <QTime>
#include <QVariant>

#include <optional>
#include <string>
#include <vector>

namespace cafe::dbdetail {

// The value bound for a parameter; raises DbError (InvalidArgument) for one the layer cannot pass on.
QVariant bindValue(const QVariant& v, Database::Backend backend);

// What an SQLite column's declared type says its values are.
enum class Kind { Storage, Integer, Real, Bool, DateTime, Time, Text };
Kind kindOfDeclType(const char* declType);
// An SQLite value read back as its column's kind.
QVariant typedValue(const QVariant& raw, Kind kind);
// Stored date and time texts ("YYYY-MM-DD HH:MM:SS", "YYYY-MM-DD", "HH:MM:SS"; others as Qt reads them) as local
// wall-clock time, whole seconds; invalid when the text is none.
QDateTime parseDateTime(const QString& text);
// The texts of one column of a read. A value met again shares the text made before instead of allocating its own
// (names, places and forms repeat down a list); a column whose values rarely repeat soon stops looking.
class ColumnTexts {
public:
    // Valid until the next call.
    const QString& text(const char* utf8, int length);

private:
    // `count` empty slots, a power of two.
    void useSlots(int count);

    struct Text {
        std::string bytes;
        QString text;
    };
    static constexpr int kFewSlots = 256;
    static constexpr int kManySlots = 4096;
    std::vector<quint64> m_slots; // hash << 32 | place in m_texts + 1; 0 while empty
    int m_slotShift = 0;          // the top bits of a value's hash that choose its slot
    std::vector<Text> m_texts;
    QString m_made; // the last text made outside the table
    int m_lookups = 0;
    int m_hits = 0;    // since m_since
    int m_since = 0;
    int m_judgedAt = 512;
    bool m_off = false;
};

// UTF-8 text appended; ASCII, the usual case, without a copy between.
void appendUtf8Text(const char* text, int length, QString& out);
void appendUtf8Text(const char* text, int length, TextBuilder& out);
// A valid date and time as local wall-clock time, whole seconds.
QDateTime localDateTime(QDate date, QTime time);
// Exactly "YYYY-MM-DD HH:MM:SS" of a valid date and time, in bytes, as local wall-clock time; nullopt for anything
// else.
std::optional<QDateTime> storedLocalDateTime(const char* text, qsizetype length);
// Where a date-time storedLocalDateTime makes falls in the database's order (Database::wallClockOrder), for a day on
// which the local zone keeps one offset, whose date-times show exactly the date and time they were made of; nullopt
// for any other text.
std::optional<qint64> storedWallClockOrder(const char* text, qsizetype length);
// Exactly "YYYY-MM-DD HH:MM:SS" of a valid date and time, else invalid.
QDateTime parseStoredDateTime(QStringView text);
QTime parseTime(const QString& text);
// Exactly "YYYY-MM-DD HH:MM:SS" of a valid date and time, in bytes; false for anything else.
bool storedDateAndTime(const char* text, qsizetype length, QDate& date, QTime& time);
// True when the local zone keeps one offset all through the day: a local date-time of that day shows exactly the
// date and time it was made of.
bool oneOffsetDay(QDate date);

// storedDateAndTime and storedLocalDateTime for a reader of many cells in date order: the day of the last one is
// kept, and the next of the same day is read from its time alone.
class StoredDays {
public:
    // As storedDateAndTime, and also false for a day on which the local zone changes its offset.
    bool readOneOffset(const char* text, qsizetype length, QDate& date, QTime& time);
    // As storedLocalDateTime.
    std::optional<QDateTime> readLocal(const char* text, qsizetype length);

private:
    // The time of a text of the kept day; false when the text is of another day or not of the stored form.
    bool sameDay(const char* text, qsizetype length, QTime& time) const;
    // Keeps the day of a valid date and time; false for any other text.
    bool keep(const char* text, qsizetype length, QTime& time);

    char m_day[10] = {};
    QDate m_date;
    qint64 m_julianDay = 0;
    bool m_oneOffset = false;
};

} // namespace cafe::dbdetail
