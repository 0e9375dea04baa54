/*
 * Turns screen saver site records into rows of the frmScreenSaver grid, or one such record into
 * the fields of a form. The grid path hands renderGrid a row writer that goes on when a value does
 * not convert, while the form path gives up at the first bad record with the render error. Both
 * split a record with gridRecordFields, so a surplus separator stays inside the last field.
 */
#include "admin/lists/ScreenSaverRenderer.h"

#include "common/Regional.h"

namespace cafe::admin {

void renderScreenSaverSites(const QStringList& sites, RenderServices& services)
{
    const GridRender spec{QStringLiteral("frmScreenSaver"), QStringLiteral("Keine Screenssaver Seiten zum anzeigen."),
        {QStringLiteral("ID"), QStringLiteral("URL"), QStringLiteral("Anzeige Zeit"), QStringLiteral("User Timeout"),
            QStringLiteral("Aktiv")}};
    renderGrid(spec, sites, services, [](GridFill& fill, int row, const QString& record) {
        using C = ScreenSaverColumns;
        const QStringList f = gridRecordFields(record, C::Count);
        if (const std::optional<int> id = plainWholeNumber(f.value(C::ID)))
            fill.setText(row, C::ID, QString::number(*id));
        fill.setText(row, C::URL, f.value(C::URL));
        fill.setText(row, C::DisplayTime, f.value(C::DisplayTime));
        fill.setText(row, C::UserTimeOut, f.value(C::UserTimeOut));
        // Only a readable true marks a page as shown; anything else is offline.
        bool ok = false;
        const bool enabled = f.size() == C::Count && Regional::parseBool(f.at(C::Active), &ok) && ok;
        fill.set(row, C::Active, Cell{{}, enabled ? picOnline : picOffline, Qt::AlignCenter});
        // The URL becomes the row's label in the progress display.
        return f.value(C::URL);
    });
}

FillOutcome fillScreenSaverSite(const QStringList& sites, FieldForm& form, Prompter& prompter)
{
    for (const QString& record : sites) {
        const QStringList f = gridRecordFields(record, ScreenSaverColumns::Count);
        bool ok = false;
        const bool enabled = f.size() == ScreenSaverColumns::Count ? Regional::parseBool(f.at(4), &ok) : false;
        // The form asks more than the grid: a missing field or an ID that is no whole number ends
        // the fill before anything of this record is written.
        if (f.size() < ScreenSaverColumns::Count || !plainWholeNumber(f.at(0))) {
            prompter.tell(renderErrorText(), programTitle(), Icon::Critical);
            return FillOutcome::Failed;
        }
        form.setField(QStringLiteral("txtURL"), f.at(1));
        form.setField(QStringLiteral("txtDisplayTime"), f.at(2));
        form.setField(QStringLiteral("txtUserTimeout"), f.at(3));
        // The flag is judged only here, so an unreadable one fails after the three texts are
        // already in the form.
        if (!ok) {
            prompter.tell(renderErrorText(), programTitle(), Icon::Critical);
            return FillOutcome::Failed;
        }
        form.setField(QStringLiteral("chkEnableSite"), enabled);
    }
    return sites.isEmpty() ? FillOutcome::Empty : FillOutcome::Filled;
}

} // namespace cafe::admin
