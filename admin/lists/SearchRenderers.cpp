#include "admin/lists/SearchRenderers.h"

#include "admin/core/ListWindow.h"
#include "admin/lists/GridWidth.h"
#include "admin/lists/RecordFields.h"
#include "common/RecordString.h"
#include "common/Regional.h"

#include <functional>
#include <memory>
#include <optional>

namespace cafe::admin {

namespace {

enum class Mode { StepSkipping, Stopping };

// Columns 1 and 2 of a record; nothing when a value does not convert.
using Columns = std::function<std::optional<QString>(const QStringList& fields, int column)>;

struct SearchCells {
    QList<QStringList> rows;
};

void renderSearch(const QStringList& records, RenderServices& services, const QStringList& titles, Mode mode,
                  const Columns& columns)
{
    ListWindow& window = services.windows.window(searchFormName());
    ListModel& grid = window.list();
    const int count = int(records.size());
    auto cells = std::make_shared<SearchCells>();
    cells->rows.fill(QStringList{QString(), QString(), QString()}, count);

    grid.clear();
    grid.setColumns(sharedColumns(window, searchDesignWidthTwips, [titles](int width) {
        const int shared = int(Regional::roundHalfEven(double(width - 1000) / 2.0, 0));
        return QList<ListColumn>{{titles.value(0), 1000}, {titles.value(1), shared}, {titles.value(2), shared}};
    }));
    grid.setSource([cells](int row, int column) {
        Cell c;
        c.text = cells->rows.value(row).value(column);
        return c;
    });
    grid.setWrittenRows(count);

    for (int k = 1; k <= count; ++k) {
        const QStringList fields = RecordString::split(records.at(k - 1));
        QStringList& row = cells->rows[k - 1];
        for (int column = 0; column < 3; ++column) {
            std::optional<QString> text;
            if (column == 0) {
                if (const auto id = wholeNumber(recordField(fields, 1)))
                    text = QString::number(*id);
            } else {
                text = columns(fields, column);
            }
            if (text) {
                row[column] = *text;
            } else if (mode == Mode::Stopping) {
                // The cell that failed stays current.
                grid.setCurrentRow(k - 1);
                services.prompter.tell(renderErrorText(), programTitle(), Icon::Critical);
                return;
            }
        }
    }
    grid.setCurrentRow(-1);
}

std::optional<QString> plain(const QStringList& fields, int k)
{
    return recordField(fields, k);
}

} // namespace

void renderUserSearch(const QStringList& records, RenderServices& services)
{
    renderSearch(records, services, {QStringLiteral("User ID"), QStringLiteral("Nachname"), QStringLiteral("Vorname")},
        Mode::StepSkipping, [](const QStringList& f, int column) { return plain(f, column == 1 ? 2 : 3); });
}

void renderAccountSearch(const QStringList& records, RenderServices& services)
{
    renderSearch(records, services,
        {QStringLiteral("Account ID"), QStringLiteral("Username"), QStringLiteral("Passwort")}, Mode::StepSkipping,
        [](const QStringList& f, int column) -> std::optional<QString> {
            if (column == 1)
                return recordField(f, 3);
            // Only the length of a password is shown; the engine hands none out, so the cell stays empty.
            return QString(recordField(f, 4).size(), QLatin1Char('*'));
        });
}

void renderEmployeeSearch(const QStringList& records, RenderServices& services)
{
    renderSearch(records, services, {QStringLiteral("ID"), QStringLiteral("Nachname"), QStringLiteral("Vorname")},
        Mode::Stopping, [](const QStringList& f, int column) { return plain(f, column == 1 ? 2 : 3); });
}

void renderComputerSearch(const QStringList& records, RenderServices& services)
{
    renderSearch(records, services,
        {QStringLiteral("Computer ID"), QStringLiteral("Computername"), QStringLiteral("Prozessor")}, Mode::Stopping,
        [](const QStringList& f, int column) { return plain(f, column == 1 ? 2 : 3); });
}

void renderPhoneSearch(const QStringList& records, RenderServices& services)
{
    renderSearch(records, services,
        {QStringLiteral("ID"), QStringLiteral("Bestimmungsland"), QStringLiteral("Preis pro Minute")}, Mode::Stopping,
        [](const QStringList& f, int column) -> std::optional<QString> {
            if (column == 1)
                return recordField(f, 4);
            bool ok = false;
            const double price = Regional::parseNumber(recordField(f, 3), &ok);
            if (!ok || recordField(f, 3).trimmed().isEmpty())
                return std::nullopt;
            return Regional::currencyText(price);
        });
}

} // namespace cafe::admin
