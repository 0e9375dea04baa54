/*
 * Turns a cell's value into the text a column shows, and sets column widths on a view. A value
 * that arrives as text is first read back into the type its form needs, then written out again in
 * the regional form, so text fields and typed database values look alike.
 */
#include "ui/TableColumn.h"

#include "common/Regional.h"

#include <QHeaderView>
#include <QTableView>

namespace cafe {

namespace {

// Record fields come as text; a form other than Auto/Text reads the text back first.
QVariant typedValue(const QVariant& value, TableColumn::Form form)
{
    // Only text needs reading back; a number, date or Bool from the database already has its type.
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    bool ok = false;
    switch (form) {
    case TableColumn::Form::Number:
    // An Integer is read as a double as well, so text with decimals is accepted and rounded later
    // in displayText.
    case TableColumn::Form::Integer: {
        const double d = Regional::parseNumber(text, &ok);
        // On failure the text itself goes back, and displayText recognises it by its type.
        return ok ? QVariant(d) : value;
    }
    case TableColumn::Form::Currency: {
        const double d = Regional::parseCurrency(text, &ok);
        return ok ? QVariant(d) : value;
    }
    case TableColumn::Form::DateTime:
    case TableColumn::Form::Date:
    case TableColumn::Form::Time: {
        const QDateTime t = Regional::parseDateTime(text, &ok);
        return ok ? QVariant(t) : value;
    }
    case TableColumn::Form::Bool: {
        const bool b = Regional::parseBool(text, &ok);
        return ok ? QVariant(b) : value;
    }
    case TableColumn::Form::Auto:
    case TableColumn::Form::Text:
        break;
    }
    return value;
}

} // namespace

QString TableColumn::displayText(const QVariant& raw) const
{
    if (raw.isNull() || !raw.isValid())
        return {};
    const QVariant value = typedValue(raw, form);
    if (value.typeId() == QMetaType::QString && form != Form::Auto && form != Form::Text)
        return value.toString(); // a text that does not read as the form shows as it stands
    switch (form) {
    case Form::Auto:
        return Regional::valueText(value);
    case Form::Text:
        return value.toString();
    case Form::Number:
        return Regional::numberText(value.toDouble());
    case Form::Integer:
        // Rounds and does not cut off: 2.6 shows as 3.
        return Regional::integerText(qRound64(value.toDouble()));
    case Form::Currency:
        return Regional::currencyText(value.toDouble());
    case Form::DateTime:
        return Regional::dateText(value.toDateTime());
    case Form::Date:
        return Regional::dateOnlyText(value.toDateTime().date());
    case Form::Time:
        // A QVariant holding a QTime does not convert to a QDateTime, so a bare time is taken out
        // directly.
        return Regional::timeText(value.typeId() == QMetaType::QTime ? value.toTime() : value.toDateTime().time());
    case Form::Bool:
        return Regional::boolText(value.toBool());
    }
    return Regional::valueText(value);
}

void applyColumnWidths(QTableView& view, const QList<TableColumn>& columns)
{
    QHeaderView* header = view.horizontalHeader();
    // Position i in the list is section i of the header, so pass the columns the model shows, and
    // only after the view has its model: without one there are no sections to resize.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].width > 0)
            header->resizeSection(i, columns[i].width);
    }
}

} // namespace cafe
