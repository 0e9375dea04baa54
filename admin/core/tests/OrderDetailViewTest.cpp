/*
 * Runs showOrderDetail against a real cafe database in a temporary folder and checks when looking
 * at an order also marks it as done. One unpaid order with a single line is shown under several
 * modes; after each call the test reads the Done column back, and for most of them it also counts
 * the lines given to the renderer. All steps share that one row, so the mode that sets Done has to
 * come last.
 */
#include "CounterMainSupport.h"
#include "OperationsSupport.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/StatusPanel.h"
#include "admin/core/modGeneral.h"
#include "engine/Registration.h"
#include "platform/Database.h"
#include "schema/Schema.h"
#include "testsupport/ManualClock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

// Keeps the lines of the order last shown and drops the other two arguments.
class LinesOnly final : public test::QuietRenderers {
public:
    QStringList lines;
    void renderOrderDetail(const QStringList& l, const QString&, const QString&) override { lines = l; }
};

class DetailPanels final : public StatusPanel {
public:
    void setPanelText(int, const QString&) override {}
    QString panelText(int) const override { return {}; }
};

// Browsing all orders or the unpaid ones shows the lines without moving an order into or out of the queue.
TEST(OrderDetailView, OnlyTheOpenOrdersViewTakesTheOrderInHand)
{
    test::CounterState state;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Cafe.db"));
    engine::Schema::createCafeDatabase(path, 1, QStringLiteral("Cafe Central"));
    KolmDataEngine::registerClasses();
    Database db = Database::open(path);
    const qint64 stock =
        db.insert(QStringLiteral("INSERT INTO Tbl_Stocks (StockName, SinglePrice) VALUES ('Cola', 1.8)"));
    const qint64 order = db.insert(QStringLiteral("INSERT INTO Tbl_Orders (UserID, ComputerID, Done, Payed) "
                                                  "VALUES (1, 1, FALSE, FALSE)"));
    // Two pieces at 1.8 make the 3.6 of this row.
    db.exec(QStringLiteral("INSERT INTO Tbl_OrderDetail (OrderID, StockID, Quantity, Price) VALUES (?, ?, 2, 3.6)"),
        {order, stock});
    ModGlobal::setDataBasePath(path);
    ModGlobal::setLoggedInSecurityLevel(0);

    cafe::test::ManualClock clock;
    test::AnsweringPrompter prompter;
    modDataAccess data(prompter);
    DetailPanels panels;
    ListWindows windows;
    ProgressWindow progress(clock, panels);
    LinesOnly renderers;
    CommandServices services{prompter, data, renderers, windows, progress, {}, {}};
    modGeneral general(services);
    // Asks the database each time, so it sees what the operation stored and not a copy held here.
    auto done = [&] { return db.scalar(QStringLiteral("SELECT Done FROM Tbl_Orders WHERE ID = ?"), {order}).toBool(); };

    for (const char* mode : {"ViewAllOrders", "ViewNotPayedOrders"}) {
        // Cleared so that the count of 1 comes from this mode and not from the one before.
        renderers.lines.clear();
        general.showOrderDetail(int(order), QStringLiteral("Muster Max"), QStringLiteral("PC01"), QString::fromLatin1(mode));
        EXPECT_EQ(renderers.lines.size(), 1) << mode;
        EXPECT_FALSE(done()) << mode;
    }
    // The mode of the open order list decides when none is given.
    windows.window(QStringLiteral("frmOrders")).setAction(QStringLiteral("ViewAllOrders"));
    general.showOrderDetail(int(order), QStringLiteral("Muster Max"), QStringLiteral("PC01"));
    EXPECT_FALSE(done());

    // The list's mode is the only thing changed since the call before, yet Done now goes from
    // FALSE to TRUE.
    windows.window(QStringLiteral("frmOrders")).setAction(QStringLiteral("ViewOpenOrders"));
    general.showOrderDetail(int(order), QStringLiteral("Muster Max"), QStringLiteral("PC01"));
    EXPECT_EQ(renderers.lines.size(), 1);
    EXPECT_TRUE(done());
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(QLatin1Char('|')).toStdString();
}

} // namespace
} // namespace cafe::admin
