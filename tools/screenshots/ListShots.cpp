/*
 * Registers one picture, the demo cafe's accounts in a bare table view. No counter is started: the
 * lambda queries the database itself, hands the result to the shared model and returns the view.
 */
#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"

#include "platform/Database.h"
#include "ui/ResultTableModel.h"

#include <QHeaderView>
#include <QTableView>

namespace cafe::screenshots {

// The shared list model over the demo cafe's accounts, as list windows show it.
void addListShots(QList<Shot>& shots)
{
    shots.append({QStringLiteral("list_accounts"), [](const DemoCafe& demo) -> QWidget* {
                      Database db = Database::open(demo.locator());
                      // The field names repeat the columns of the SELECT below, so a change to one
                      // belongs in the other as well.
                      const QList<TableColumn> columns{
                          {.field = QStringLiteral("UserName"), .caption = QStringLiteral("User"), .width = 110},
                          {.field = QStringLiteral("AccountAmount"), .caption = QStringLiteral("Balance"),
                           .width = 90, .alignment = Qt::AlignRight | Qt::AlignVCenter,
                           .form = TableColumn::Form::Currency},
                          {.field = QStringLiteral("LoggedIn"), .caption = QStringLiteral("Logged in"), .width = 80},
                          {.field = QStringLiteral("LastLogin"), .caption = QStringLiteral("Last login"),
                           .width = 150},
                          {.field = QStringLiteral("DateCreated"), .caption = QStringLiteral("Created"),
                           .width = 150}};
                      auto* view = new QTableView;
                      // setModel() does not take ownership, so the view is made the model's parent
                      // and deletes it.
                      auto* model = new ResultTableModel(columns, view);
                      model->setTable(db.query(QStringLiteral(
                          "SELECT UserName, AccountAmount, LoggedIn, LastLogin, DateCreated FROM Tbl_Accounts "
                          "ORDER BY UserName")));
                      view->setModel(model);
                      // Widths can only be applied once the model is set, since the header has no
                      // columns before that.
                      applyColumnWidths(*view, columns);
                      view->verticalHeader()->hide();
                      // The columns add up to 110 + 90 + 80 + 150 + 150 = 580, which leaves 40
                      // pixels for the frame and a scroll bar.
                      view->resize(620, 200);
                      return view;
                  }});
}

} // namespace cafe::screenshots
