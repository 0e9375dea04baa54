/*
 * Sorts an editor's columns into those to write and those in conflict by comparing each one's
 * stored, opened and edited values. Callers add the columns, refuse conflicts, and only then use
 * the clause and its values. The two lists grow together, because each "?" is matched to its value
 * by position alone. An alongside column depends on the outcome of the add just before it.
 */
#include "engine/EditorChanges.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace cafe::engine {

namespace {

QDate dayOf(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    return value.toDateTime().date();
}

bool same(EditorChanges::Kind kind, const QVariant& a, const QVariant& b)
{
    switch (kind) {
    case EditorChanges::Kind::Text:
        return a.toString() == b.toString();
    case EditorChanges::Kind::Number: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        // The tolerance is absolute up to 1 and relative above it: 1e-9 near zero, about 1e-6 for
        // values around 1000.
        return std::abs(x - y) <= 1e-9 * std::max({1.0, std::abs(x), std::abs(y)});
    }
    case EditorChanges::Kind::Truth:
        return a.toBool() == b.toBool();
    case EditorChanges::Kind::Day:
        return dayOf(a) == dayOf(b);
    }
    return false;
}

} // namespace

void EditorChanges::add(const QString& column, Kind kind, const QVariant& stored, const QVariant& opened,
    const QVariant& edited)
{
    m_lastWritten = false;
    // An edit that equals the stored value needs no write, so two people making the same change
    // cause no conflict.
    if (same(kind, opened, edited) || same(kind, stored, edited))
        return;
    // Stored 7, opened 5, edited 6 ends here: writing 6 would silently undo the other person's 7.
    if (!same(kind, stored, opened)) {
        m_conflicts << column;
        return;
    }
    m_columns << column;
    m_values << edited;
    m_lastWritten = true;
}

void EditorChanges::addDerived(const QString& column, Kind kind, const QVariant& opened, const QVariant& edited)
{
    // With opened passed as stored too, the conflict test in add compares a value with itself.
    add(column, kind, opened, opened, edited);
}

void EditorChanges::alongside(const QString& column, const QVariant& value)
{
    if (!m_lastWritten)
        return;
    m_columns << column;
    m_values << value;
}

void EditorChanges::refuseConflicts(ErrNumber number, std::initializer_list<const EditorChanges*> changes)
{
    QStringList columns;
    for (const EditorChanges* c : changes)
        columns += c->m_conflicts;
    if (!columns.isEmpty())
        raise(number, errorText(number) + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

QString EditorChanges::setClause() const
{
    // The clause begins with a comma, so the statement needs an assignment before it; with nothing
    // to write it stays empty.
    QString clause;
    for (const QString& column : m_columns)
        clause += QStringLiteral(", ") + column + QStringLiteral(" = ?");
    return clause;
}

} // namespace cafe::engine
