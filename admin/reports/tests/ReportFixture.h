#pragma once

#include "admin/reports/ReportQueries.h"
#include "testsupport/engine/EngineFixture.h"

namespace cafe::admin::reports::test {

inline QDateTime at(int day, int month, int year, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// A small cafe around Christmas 2004: an employee, a customer with an account, two goods, four payments, a few
// sessions and calls.
//  24.12.2004: Bar 10.00 (12:30, 5 Cola), Bar 5.50 (13:00, 2 Cola, 1 Chips), ACCOUNT 20.00 (15:00, onto "hans")
//  25.12.2004: Bar 7.00 (10:00, 7 Chips)
class ReportFixture : public cafe::test::EngineTest {
protected:
    void SetUp() override;

    // The whole of 24.12.2004 from noon.
    static Period christmasEve() { return {at(24, 12, 2004, 12), at(24, 12, 2004, 23, 59, 59)}; }

    qint64 addCall(const QString& computer, const QVariant& ip, const QDateTime& start, double cost = 0.5);
    qint64 addSession(const QDateTime& in, const QVariant& out);
    // The rows' values of one column, as text.
    static QStringList column(const ResultTable& t, const QString& name);

    qint64 employee = 0, user = 0, account = 0, computer = 0, bar = 0, accountForm = 0, cola = 0, chips = 0;
    qint64 orderOfFive = 0, orderOfThree = 0, orderNextDay = 0;
    qint64 barPayment = 0, mixedPayment = 0, accountPayment = 0, nextDayPayment = 0;
};

} // namespace cafe::admin::reports::test
