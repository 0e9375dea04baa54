/*
 * Keeps the result table behind a list window in a child object of that window, so that it is held
 * until the next table replaces it or the window goes, and drops old tables on a detached thread.
 */
#include "admin/lists/ShownTable.h"

#include "admin/core/ListWindow.h"

#include <thread>

namespace cafe::admin {

namespace {

void freeElsewhere(std::shared_ptr<const ResultTable> table)
{
    if (!table)
        return;
    // Nothing else refers to the rows any more; their values only free memory.
    std::thread([table = std::move(table)]() mutable { table.reset(); }).detach();
}

class TableKeeper final : public QObject {
public:
    explicit TableKeeper(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("shownTable")); }
    ~TableKeeper() override { freeElsewhere(std::move(table)); }
    std::shared_ptr<const ResultTable> table;
};

} // namespace

void showTable(ListWindow& window, std::shared_ptr<const ResultTable> table, const std::function<void()>& install)
{
    auto* keeper = window.findChild<TableKeeper*>(QStringLiteral("shownTable"), Qt::FindDirectChildrenOnly);
    if (!keeper)
        keeper = new TableKeeper(&window);
    // The old table goes only after install() has replaced the cell source: a source holding its
    // own reference would otherwise release the rows last, on this thread.
    std::shared_ptr<const ResultTable> previous = std::move(keeper->table);
    keeper->table = std::move(table);
    install();
    freeElsewhere(std::move(previous));
}

} // namespace cafe::admin
