/*
 * Pictures the counter's lists of users, calls, computer sessions and employees. The four entries
 * share one path: shot fills the demo database through addPeople, starts a counter on it, runs the
 * entry's modGeneral command, stretches the child windows that are open and takes the still. The
 * rows must be committed before the counter starts and the command reads them. They stay in the
 * demo database afterwards, so the first picture writes them and the following ones find them
 * there.
 */
#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "admin/core/modGeneral.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/frmMain.h"
#include "platform/Database.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <utility>


namespace cafe::screenshots {

namespace {

// Employees, their working time, calls and computer sessions, which the demo cafe itself does not hold.
void addPeople(const DemoCafe& demo)
{
    Database db = Database::open(demo.locator());
    // Makes the call repeatable: with an employee present nothing is written. The test does not
    // ask who wrote the row, so the employee that addDemoSales inserts would stop the fill too,
    // and these pictures have to come before the sales ones.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM Tbl_Employees")).toInt() > 0)
        return;
    // One transaction spans employees, users, sessions and calls, because the employee count above
    // stands for the whole set.
    Transaction tx(db);
    const QDateTime day(QDate(2026, 3, 14), QTime(8, 0));
    const QList<QStringList> staff{{"Max", "Muster", "12.04.1985", "männlich", "Hauptstr. 1", "10115", "Berlin"},
                                   {"Eva", "Klein", "01.09.1990", "weiblich", "Ringweg 7", "10245", "Berlin"},
                                   {"Ole", "Brandt", "", "männlich", "", "", "Potsdam"}};
    int level = 0;
    for (const QStringList& e : staff) {
        db.exec(QStringLiteral("INSERT INTO Tbl_Employees (FirstName, LastName, BirthDate, Gender, Street, Zip, City, "
                               "Country, PhoneNumber, EmailAddress, SecurityLevel) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {e[0], e[1], e[2], e[3], e[4], e[5], e[6], QStringLiteral("Deutschland"), QStringLiteral("030 1234"),
                 e[0].toLower() + QStringLiteral("@cafe-central.de"), level});
        // The highest ID is that of the employee just inserted, and the log rows below refer to
        // it.
        const qint64 id = db.scalar(QStringLiteral("SELECT max(ID) FROM Tbl_Employees")).toLongLong();
        for (int d = 0; d < 3; ++d) {
            // A higher level starts later, by half an hour a step: Max (0) at 08:00, Eva (2) at
            // 09:00, Ole (4) at 10:00, on the day itself and the two days before it.
            const QDateTime start = day.addDays(-d).addSecs(level * 1800);
            // A shift lasts 8.5 hours plus 15 minutes for each day back, so Eva's on 12 March runs
            // from 09:00 to 18:00. Max's shift on 14 March has no end, which gives the list one
            // that is still running.
            db.exec(QStringLiteral("INSERT INTO Tbl_EmployeeLog (EmployeeID, DateStart, DateEnd) VALUES (?, ?, ?)"),
                    {id, start, d == 0 && level == 0 ? QVariant() : QVariant(start.addSecs(8 * 3600 + 1800 + d * 900))});
        }
        // Yields the levels 0, 2 and 4 for the three employees; doubling alone would never leave
        // 0.
        level = level == 0 ? 2 : level * 2;
    }
    const QStringList streets{"Lindenallee 4", "Am Markt 12", "Seestr. 3", "Bahnhofstr. 27"};
    // Completes the users with the IDs 1 to 4, which must already exist, as an UPDATE adds no row.
    // The third gets neither phone number nor address for mail, so the list also shows empty
    // cells. Birth dates are text: the first is 10.03.1980, the last 13.06.1989.
    for (int i = 0; i < streets.size(); ++i)
        db.exec(QStringLiteral("UPDATE Tbl_Users SET Gender = ?, Street = ?, Zip = ?, City = ?, Country = ?, "
                               "PhoneNumber = ?, EmailAddress = ?, BirthDate = ? WHERE ID = ?"),
                {i % 2 ? QStringLiteral("männlich") : QStringLiteral("weiblich"), streets[i], QStringLiteral("1011%1").arg(i),
                 QStringLiteral("Berlin"), QStringLiteral("Deutschland"), i == 2 ? QVariant() : QVariant(QStringLiteral("030 55%1").arg(i)),
                 i == 2 ? QVariant() : QVariant(QStringLiteral("kunde%1@example.org").arg(i)),
                 QStringLiteral("%1.0%2.%3").arg(10 + i).arg(3 + i).arg(1980 + i * 3), qint64(i + 1)});
    // Sessions begin 45 minutes apart and last 40, going round computers 1 to 4. The sixth, on
    // computer 2 from 11:45, has no logout and stays open.
    for (int i = 0; i < 6; ++i) {
        const QDateTime in = day.addSecs(i * 2700);
        db.exec(QStringLiteral("INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn, DateLoggedOut) "
                               "VALUES (?, ?, ?, ?)"),
                {qint64(i % 4 + 1), qint64(i % 4 + 1), in, i == 5 ? QVariant() : QVariant(in.addSecs(2400))});
        // Length and end come from the same 95 + i * 30 seconds and must be changed together: the
        // last call takes 245 seconds and costs 0.44.
        db.exec(QStringLiteral("INSERT INTO Tbl_IpCallLog (ComputerName, UserName, Lastname, Firstname, CalledNumber, "
                               "StartOfcall, EndOfcall, CallLength, CostOfcall) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("PC0%1").arg(i % 4 + 1), QStringLiteral("amaier"), QStringLiteral("Maier"),
                 QStringLiteral("Anna"), QStringLiteral("0049301234%1").arg(i), in, in.addSecs(95 + i * 30),
                 95 + i * 30, 0.19 + i * 0.05});
    }
    tx.commit();
}

// The counter after a login of level 0 on the demo cafe, the window that `command` opens over its whole work area
// but not maximised, so that the window's caption stays in the picture.
QWidget* shot(const DemoCafe& demo, void (admin::modGeneral::*command)())
{
    addPeople(demo);
    admin::CounterMain& counter = startCounter(demo);
    (counter.general().*command)();
    // Lets the events the command left pending be handled before the child windows are measured
    // and resized.
    QApplication::processEvents();
    if (auto* mdi = counter.window().findChild<QMdiArea*>()) {
        for (QMdiSubWindow* sub : mdi->subWindowList()) {
            if (sub->isVisible())
                sub->setGeometry(mdi->viewport()->rect());
        }
    }
    return screenshots::still(counter.window(), &counter);
}

} // namespace

void addCounterPeopleShots(QList<Shot>& shots)
{
    const std::pair<const char*, void (admin::modGeneral::*)()> commands[] = {
        {"counter_users", &admin::modGeneral::showAllUsers},
        {"counter_call_log", &admin::modGeneral::showIpCallLog},
        {"counter_computer_log", &admin::modGeneral::showComputerLog},
        {"counter_employees", &admin::modGeneral::showAllEmployees}};
    // The name becomes a QString at once and the method pointer is copied, so an entry does not
    // depend on the local array when it runs later.
    for (const auto& [name, command] : commands)
        shots.append({QString::fromLatin1(name), [command](const DemoCafe& demo) { return shot(demo, command); }});
}

} // namespace cafe::screenshots
