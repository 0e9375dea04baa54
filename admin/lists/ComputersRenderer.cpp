#include "admin/lists/ComputersRenderer.h"

#include "common/Regional.h"

namespace cafe::admin {

namespace {

struct ComputerRecord {
    int id = 0;
    QString computerName;
    QString processor;
    QString clock;
    QString ram;
    QString hd;
    bool enabled = false;
};

// The record's seven fields, ID and Enabled converted; RenderFailure when it cannot be read.
ComputerRecord readComputer(const QString& record)
{
    const QStringList f = gridRecordFields(record, 7);
    if (f.size() < 7)
        throw RenderFailure{};
    const std::optional<int> id = plainWholeNumber(f.at(0));
    bool ok = false;
    const bool enabled = Regional::parseBool(f.at(6), &ok);
    if (!id || !ok)
        throw RenderFailure{};
    return {*id, f.at(1), f.at(2), f.at(3), f.at(4), f.at(5), enabled};
}

} // namespace

void renderComputers(const QStringList& computers, RenderServices& services)
{
    const GridRender spec{QStringLiteral("frmComputers"), QStringLiteral("Keine Computer zum anzeigen."),
        {QStringLiteral("ID"), QStringLiteral("Computername"), QStringLiteral("Prozessor"),
            QStringLiteral("Taktfrequenz"), QStringLiteral("Ram"), QStringLiteral("HD"), QStringLiteral("Aktiv")}};
    renderGrid(spec, computers, services, [](GridFill& fill, int row, const QString& record) {
        const ComputerRecord c = readComputer(record);
        using C = ComputerColumns;
        fill.setText(row, C::ID, QString::number(c.id));
        fill.setText(row, C::ComputerName, c.computerName);
        fill.setText(row, C::Processor, c.processor);
        fill.setText(row, C::Clock, c.clock);
        fill.setText(row, C::RAM, c.ram);
        fill.setText(row, C::HD, c.hd);
        fill.set(row, C::Active, Cell{{}, c.enabled ? picOnline : picOffline, Qt::AlignCenter});
        return c.computerName;
    });
}

FillOutcome fillComputer(const QStringList& computers, FieldForm& form, Prompter& prompter)
{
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
    return computers.isEmpty() ? FillOutcome::Empty : FillOutcome::Filled;
}

} // namespace cafe::admin
