#pragma once

#include "admin/core/ModGlobal.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modOperations.h"
#include "admin/core/tests/OperationsSupport.h"
#include "admin/windows/tests/TestApp.h"
#include "common/SettingsStore.h"
#include "engine/Registration.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RecordingTicketPrinter.h"
#include "testsupport/ScriptedPrompter.h"
#include "testsupport/engine/EngineFixture.h"

#include <QTemporaryDir>

namespace cafe::admin::test {

// The counter at level 0 (employee 7) on a cafe with Cola 1.50 x 10, Cornflakes 2.00 x 5 and Wasser 1.00 x 12 in
// stock, the payment form "Bar" besides "ACCOUNT", the customer Anna Muster and the computer PC01; both backends.
// The payment dialog records the mode and amount it was opened with.
class OrderTest : public cafe::test::EngineTest {
protected:
    void SetUp() override
    {
        testApp();
        EngineTest::SetUp();
        SettingsStore::setRootFolder(m_settings.path());
        KolmDataEngine::registerClasses();
        ModGlobal::clear();
        ModGlobal::setDataBasePath(locator());
        ModGlobal::setLoggedInSecurityLevel(0);
        ModGlobal::setLoggedInEmployeeID(7);
        modDataAccess::setPrompter(&prompter);
        modOperations::setServices(&services);
        for (const auto& [name, price, count] :
            {std::tuple{"Cola", 1.5, 10}, {"Cornflakes", 2.0, 5}, {"Wasser", 1.0, 12}}) {
            const qint64 id = insertRow(QStringLiteral("Tbl_Stocks"),
                {{"StockName", QString::fromLatin1(name)}, {"SinglePrice", price}, {"Description", ""}});
            addRow(QStringLiteral("Tbl_WareHouse"), {{"StockID", id}, {"Quantity", count}, {"InputDate", ""}});
            stockIds.insert(QString::fromLatin1(name), int(id));
        }
        insertRow(QStringLiteral("Tbl_PaymentForms"), {{"PaymentForm", "Bar"}, {"Description", ""}});
        anna = int(insertRow(QStringLiteral("Tbl_Users"), {{"FirstName", "Anna"}, {"LastName", "Muster"}}));
        pc01 = int(insertRow(QStringLiteral("Tbl_Computer"), {{"ComputerName", "PC01"}, {"Enabled", true}}));
    }
    void TearDown() override
    {
        settle();
        modOperations::setServices(nullptr);
        modDataAccess::setPrompter(nullptr);
        SettingsStore::setRootFolder(QString());
        ModGlobal::clear();
        EngineTest::TearDown();
    }

    int stock(const char* name)
    {
        return db().scalar(QStringLiteral("SELECT Quantity FROM Tbl_WareHouse WHERE StockID = ?"),
                       {stockIds.value(QString::fromLatin1(name))})
            .toInt();
    }
    qint64 count(const QString& table) { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong(); }
    QVariant orderValue(int order, const char* column)
    {
        return db().scalar(QStringLiteral("SELECT ") + QLatin1String(column) + QStringLiteral(" FROM Tbl_Orders WHERE ID = ?"),
            {order});
    }
    // An order placed at PC01 by Anna: its lines by goods and quantity, each priced at its total.
    int placeOrder(const QList<QPair<const char*, int>>& lines)
    {
        double total = 0;
        for (const auto& [name, quantity] : lines)
            total += quantity * price(name);
        const int order = int(insertRow(QStringLiteral("Tbl_Orders"),
            {{"UserID", anna}, {"ComputerID", pc01}, {"EmployeeID", 0}, {"PaymentFormID", 0}, {"TotalPrice", total},
                {"Done", false}, {"Payed", false}, {"DatePlaced", QDateTime(QDate(2004, 5, 13), QTime(9, 0))}}));
        for (const auto& [name, quantity] : lines)
            insertRow(QStringLiteral("Tbl_OrderDetail"),
                {{"OrderID", order}, {"StockID", stockIds.value(QString::fromLatin1(name))}, {"Quantity", quantity},
                    {"Price", quantity * price(name)}});
        return order;
    }
    double price(const char* name)
    {
        return db().scalar(QStringLiteral("SELECT SinglePrice FROM Tbl_Stocks WHERE StockName = ?"),
                       {QString::fromLatin1(name)})
            .toDouble();
    }
    RecordingDialog* paymentDialog() { return dialogs.get(QStringLiteral("frmPaymentMode")); }

    QTemporaryDir m_settings;
    cafe::test::ScriptedPrompter prompter;
    RecordingPanels panels;
    cafe::test::ManualClock progressClock;
    ProgressWindow progress{progressClock, panels};
    RecordingDialogs dialogs;
    FakeFillers fillers;
    cafe::test::RecordingTicketPrinter printer;
    OperationServices services{prompter, dialogs, fillers, progress, panels, printer, {}};
    QHash<QString, int> stockIds;
    int anna = 0;
    int pc01 = 0;
};

} // namespace cafe::admin::test
