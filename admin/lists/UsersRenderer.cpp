/*
 * Shows a users recordset in the frmUsers list. renderUsers puts the recordset behind a cell
 * source that formats a value when the list asks for it, then raises the list's row count in
 * batches while the progress display runs. sourceFields and usersColumns are tied by position:
 * entry n names the recordset field shown in column n. The display is blocked before the list is
 * touched and released at the end if the window still exists.
 */
#include "admin/lists/UsersRenderer.h"

#include "admin/core/ListWindow.h"
#include "admin/core/StatusPanel.h"
#include "admin/lists/ShownTable.h"
#include "common/Regional.h"

#include <QPointer>

#include <array>
#include <memory>

namespace cafe::admin {

namespace {

const QString usersForm = QStringLiteral("frmUsers");

// Same order as the columns in usersColumns; a field inserted in one place but not the other would
// put the later values under the wrong titles.
constexpr std::array<const char*, 13> sourceFields = {"ID", "LastName", "FirstName", "BirthDate", "Gender",
    "Street", "ZIP", "City", "Country", "PhoneNumber", "MobileNumber", "EmailAddress", "HomePage"};

// The source field of each column, looked up once per render; -1 where the recordset lacks it.
struct UserFields {
    explicit UserFields(const ResultTable& table)
    {
        for (size_t i = 0; i < sourceFields.size(); ++i)
            index[i] = table.columnIndex(QLatin1String(sourceFields[i]));
    }
    std::array<int, 13> index{};
};

Cell cellOf(const ResultTable& table, const UserFields& fields, int row, int column)
{
    Cell cell;
    if (column >= 0 && column < int(fields.index.size()) && fields.index[size_t(column)] >= 0)
        cell.text = Regional::valueText(table.value(row, fields.index[size_t(column)]));
    return cell;
}

} // namespace

QList<ListColumn> usersColumns()
{
    // Width 0 keeps the ID in the row without showing it.
    QList<ListColumn> columns{{QStringLiteral("ID"), 0}};
    for (const char* title : {"Nachname", "Vorname", "Geb. Datum", "Geschlecht", "Adresse", "PLZ", "Stadt", "Land",
             "Telefon", "Mobil", "Email", "Homepage"})
        columns.append({QString::fromUtf8(title), 1200});
    return columns;
}

void renderUsers(ResultTable& users, RenderServices& services)
{
    if (users.isEmpty()) {
        // As the accounts: read again in place the list stays, empty.
        if (ListWindow* kept = endEmptyRead(services, usersForm, QStringLiteral("Keine Users zum anzeigen.")))
            showCountedView(*kept, 0, services.clock.now());
        return;
    }

    // The window may be closed while events run during the loop; it is then left alone.
    QPointer<ListWindow> window = &services.windows.window(usersForm);
    window->BlockDisplay();
    ListModel& list = window->list();
    if (list.columns().isEmpty())
        list.setColumns(usersColumns());
    auto table = std::make_shared<const ResultTable>(users);
    auto fields = std::make_shared<const UserFields>(*table);
    showTable(*window, table, [&] {
        list.setSource([table, fields](int row, int column) { return cellOf(*table, *fields, row, column); });
    });

    const int count = table->rowCount();
    RenderProgress progress(services, count);

    ProgressCounter counter(100, 100);
    services.processEvents();
    const int lastName = fields->index[1];
    int written = 0;
    for (int row = 1; row <= count && window; ++row) {
        // Kept outside the loop because rows reach the list only when the counter is due; the call
        // after the loop hands over the rows since the last batch.
        written = row;
        if (!counter.stepDue())
            continue;
        list.setWrittenRows(written);
        if (!progress.step(row, QStringLiteral("Anzeige: ") + Regional::valueText(table->value(row - 1, lastName))))
            break;
        counter.reset();
    }

    progress.close();
    // Empties the caller's recordset; the rows stay reachable through table, which the cell source
    // also holds.
    users = ResultTable();
    if (!window)
        return;
    list.setWrittenRows(written);

    // Gets the recordset's full count, also when the loop broke off early and the list holds fewer
    // rows.
    showCountedView(*window, count, services.clock.now());
    services.status.setPanelText(3,
        QStringLiteral("Sie sehen jetzt Users ihres Cafes. Doppelklicken sie einen Eintrag um diesen zu bearbeiten."));
    window->relaseDisplay();
    window->show();
}

} // namespace cafe::admin
