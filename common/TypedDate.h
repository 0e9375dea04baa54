#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace cafe {

// A date as typed into a box, checked before anything is stored, with the reason led by the box's label.
class TypedDate {
public:
    // A box that must hold a date (with a time or without) in the locale's form: the date, or nothing with the
    // reason in `error`.
    static std::optional<QDateTime> read(const QString& label, const QString& text, QString* error);
    // A box of free text that mostly holds a date (a birth date, a delivery): a text in the form of a date, three
    // numbers joined by ".", "/" or "-" in the locale's order, with or without a time, must name a day and time
    // that exist; other text passes as typed. False with the reason in `error`.
    static bool possible(const QString& label, const QString& text, QString* error);
};

} // namespace cafe
