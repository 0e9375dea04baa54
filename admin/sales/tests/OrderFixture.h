#pragma once

#include "admin/windows/tests/CounterDialogFixture.h"

namespace cafe::admin::test {

// The counter at level 0 (employee 7) on a cafe with Cola 1.50 x 10, Cornflakes 2.00 x 5 and Wasser 1.00 x 12 in
// stock, the payment form "Bar" besides "ACCOUNT", the customer Anna Muster and the computer PC01; both backends.
// The payment dialog records the mode and amount it was opened with.
class OrderTest : public CounterDialogTest {
protected:
    void SetUp() override
    {
        CounterDialogTest::SetUp();
        ModGlobal::setLoggedInEmployeeID(7);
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

    int stock(const char* name)
    {
        return db().scalar(QStringLiteral("SELECT Quantity FROM Tbl_WareHouse WHERE StockID = ?"),
                       {stockIds.value(QString::fromLatin1(name))})
            .toInt();
    }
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

    QHash<QString, int> stockIds;
    int anna = 0;
    int pc01 = 0;
};

} // namespace cafe::admin::test
