/*
 * Shows application records in a grid and writes a record into the fields of an edit form. The two
 * treat bad data differently: the grid leaves an ID that is no whole number empty and goes on,
 * while the form filler reports the error and stops.
 */
#include "admin/lists/ApplicationsRenderer.h"

namespace cafe::admin {

void renderApplications(const QStringList& applications, RenderServices& services)
{
    const GridRender spec{QStringLiteral("frmApplications"), QStringLiteral("Keine Applikationen zum anzeigen."),
        {QStringLiteral("Applikation ID"), QStringLiteral("Computer ID"), QStringLiteral("Applikations Name"),
            QStringLiteral("Exe Datei")},
        2};
    renderGrid(spec, applications, services, [](GridFill& fill, int row, const QString& record) {
        using C = ApplicationColumns;
        const QStringList f = gridRecordFields(record, C::Count);
        if (const std::optional<int> id = plainWholeNumber(f.value(C::ApplicationID)))
            fill.setText(row, C::ApplicationID, QString::number(*id));
        if (const std::optional<int> id = plainWholeNumber(f.value(C::ComputerID)))
            fill.setText(row, C::ComputerID, QString::number(*id));
        fill.set(row, C::AppName, Cell{f.value(C::AppName), -1, Qt::AlignLeft | Qt::AlignBottom});
        fill.set(row, C::AppExeName, Cell{f.value(C::AppExeName), -1, Qt::AlignHCenter | Qt::AlignTop});
        return f.value(C::AppName);
    });
}

FillOutcome fillApplication(const QStringList& applications, FieldForm& form, Prompter& prompter)
{
    // Each record overwrites the same fields, so the last one wins. When a later record fails, the
    // values of the earlier ones stay in the form.
    for (const QString& record : applications) {
        const QStringList f = gridRecordFields(record, ApplicationColumns::Count);
        // The length is tested first because at() needs the position to exist.
        if (f.size() < ApplicationColumns::Count || !plainWholeNumber(f.at(0)) || !plainWholeNumber(f.at(1))) {
            prompter.tell(renderErrorText(), programTitle(), Icon::Critical);
            return FillOutcome::Failed;
        }
        form.setField(QStringLiteral("txtAppName"), f.at(2));
        form.setField(QStringLiteral("txtAppExeName"), f.at(3));
    }
    // An empty list leaves the form untouched and raises no message, so the caller has to act on
    // Empty.
    return applications.isEmpty() ? FillOutcome::Empty : FillOutcome::Filled;
}

} // namespace cafe::admin
