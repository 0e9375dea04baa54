/*
 * Shows computer records in a grid and writes a record into the fields of an edit form. Both ways
 * rest on the same check, readable: the grid hands it to renderGridOnDemand, and the form gets its
 * values through readComputer, which throws RenderFailure when the check fails. Grid cells are cut
 * out of the record string each time they are asked for, so nothing converted is kept between
 * calls.
 */
#include "admin/lists/ComputersRenderer.h"

#include "common/RecordString.h"
#include "common/Regional.h"

#include <optional>

namespace cafe::admin {

namespace {

// The members stand in record order, and readComputer fills them by position, so a reordering has
// to be made in both places.
struct ComputerRecord {
    int id = 0;
    QString computerName;
    QString processor;
    QString clock;
    QString ram;
    QString hd;
    bool enabled = false;
};

// Keeps a stored false apart from a field that is no truth value, which gives nothing.
std::optional<bool> truthOf(const QString& record, int field)
{
    bool ok = false;
    const bool value =
        Regional::parseBool(gridRecordField(record, field, ComputerColumns::RecordFields), &ok);
    return ok ? std::optional<bool>(value) : std::nullopt;
}

std::optional<bool> enabledOf(const QString& record)
{
    return truthOf(record, ComputerColumns::Active);
}

// A record without a readable word here counts as not out of order.
bool outOfOrderOf(const QString& record)
{
    return truthOf(record, ComputerColumns::OutOfOrder).value_or(false);
}

// Seven fields, or eight with the word a truth value; the ID a whole number and Enabled a truth value.
bool readable(const QString& record)
{
    using C = ComputerColumns;
    // Six separators make seven fields, seven make eight. The optionals below are tested for
    // presence, not for their value, so a computer stored as not enabled still passes.
    const qsizetype separators = record.count(RecordString::separator());
    return (separators == C::Count - 1
               || (separators == C::RecordFields - 1 && truthOf(record, C::OutOfOrder)))
        && plainWholeNumber(gridRecordField(record, C::ID, C::RecordFields)) && enabledOf(record);
}

// The record's seven fields, ID and Enabled converted; RenderFailure when it cannot be read.
ComputerRecord readComputer(const QString& record)
{
    // Must come before the conversions below, which dereference the ID and the Enabled value
    // without testing them again.
    if (!readable(record))
        throw RenderFailure{};
    const QStringList f = gridRecordFields(record, ComputerColumns::RecordFields);
    return {*plainWholeNumber(f.at(0)), f.at(1), f.at(2), f.at(3), f.at(4), f.at(5), *enabledOf(record)};
}

} // namespace

void renderComputers(const QStringList& computers, RenderServices& services)
{
    const GridRender spec{QStringLiteral("frmComputers"), QStringLiteral("Keine Computer zum anzeigen."),
        {QStringLiteral("ID"), QStringLiteral("Computername"), QStringLiteral("Prozessor"),
            QStringLiteral("Taktfrequenz"), QStringLiteral("Ram"), QStringLiteral("HD"), QStringLiteral("Aktiv")}};
    using C = ComputerColumns;
    // Making every cell up front cost more than reading the computers; the list asks only for those it shows.
    renderGridOnDemand(
        spec, computers, services,
        [](const QString& record, int column) {
            // The column number doubles as the field position, so the titles above have to stay in
            // record order.
            switch (column) {
            case C::ID:
                if (const std::optional<int> id = plainWholeNumber(gridRecordField(record, C::ID, C::RecordFields)))
                    return Cell{QString::number(*id)};
                return Cell{};
            case C::Active:
                // The two flags together choose the picture, and the cell carries no text.
                return Cell{{}, activePicture(enabledOf(record).value_or(false), outOfOrderOf(record)),
                    Qt::AlignCenter};
            default:
                return Cell{gridRecordField(record, column, C::RecordFields)};
            }
        },
        [](const QString& record) { return gridRecordField(record, C::ComputerName, C::RecordFields); },
        readable);
}

FillOutcome fillComputer(const QStringList& computers, FieldForm& form, Prompter& prompter)
{
    // A failure ends the loop with one message; fields written from earlier records keep their
    // values.
    try {
        for (const QString& record : computers) {
            const ComputerRecord c = readComputer(record);
            form.setField(QStringLiteral("txtComputerName"), c.computerName);
            form.setField(QStringLiteral("txtCPU"), c.processor);
            form.setField(QStringLiteral("txtClock"), c.clock);
            form.setField(QStringLiteral("txtRam"), c.ram);
            form.setField(QStringLiteral("txtHardDisk"), c.hd);
            form.setField(QStringLiteral("chkActivateComputer"), c.enabled);
        }
    } catch (const RenderFailure&) {
        prompter.tell(renderErrorText(), programTitle(), Icon::Critical);
        return FillOutcome::Failed;
    }
    // Empty means that no field was written.
    return computers.isEmpty() ? FillOutcome::Empty : FillOutcome::Filled;
}

} // namespace cafe::admin
