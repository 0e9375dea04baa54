#pragma once

#include "enginecore/EngineSupport.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <initializer_list>

namespace cafe::engine {

// The columns an editor's save writes: only those the employee changed, and none where someone else changed the
// same column since the editor opened (that column is a conflict, and the caller stores nothing).
class EditorChanges {
public:
    // How two values of a column are the same: text exactly, numbers within rounding, truth values as truth,
    // dates by their day (null: none).
    enum class Kind { Text, Number, Truth, Day };

    void add(const QString& column, Kind kind, const QVariant& stored, const QVariant& opened, const QVariant& edited);
    // A column the editor derives from others (an account's rate from its balance and minutes): written when it
    // differs from what the editor showed, never a conflict, since the editor does not show it as such.
    void addDerived(const QString& column, Kind kind, const QVariant& opened, const QVariant& edited);
    // A column written beside the last one added, when that one is written (a name's search key).
    void alongside(const QString& column, const QVariant& value);

    bool writes(const QString& column) const { return m_columns.contains(column); }
    // Refuses the save with `number` and the columns someone else changed, when there are any.
    static void refuseConflicts(ErrNumber number, std::initializer_list<const EditorChanges*> changes);
    // ", A = ?, B = ?" for the columns written, and their values in that order.
    QString setClause() const;
    const QVariantList& values() const { return m_values; }

private:
    QStringList m_columns;
    QVariantList m_values;
    QStringList m_conflicts;
    bool m_lastWritten = false;
};

} // namespace cafe::engine
