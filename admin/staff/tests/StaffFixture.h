/*
 * Gives the tests of the staff windows a cafe database with known employees, a login and the
 * services that the windows and dialogs are built with. Employees are named by their index 0 to 3,
 * which picks the name, the password, the level and the entry in ids alike. The login lives in
 * ModGlobal and outlasts a test, so it is cleared both before and after each one.
 */
#pragma once

#include "admin/core/DialogPresenter.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modOperations.h"
#include "admin/core/tests/OperationsSupport.h"
#include "engine/Registration.h"
#include "platform/print/QtTicketPrinter.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ScriptedPrompter.h"
#include "testsupport/engine/EngineFixture.h"

namespace cafe::admin::test {

// The staff windows' logic on a real cafe database (both backends) with four employees of the levels 0, 2, 4
// and 8; logged in as the administrator.
class StaffTest : public cafe::test::EngineTest {
protected:
    // The order counts: the base comes first, as the database and its locator are used from here
    // on, and the login comes last, as it reads the ids that makeEmployees() fills.
    void SetUp() override
    {
        EngineTest::SetUp();
        KolmDataEngine::registerClasses();
        ModGlobal::clear();
        ModGlobal::setDataBasePath(locator());
        makeEmployees();
        logInAs(0);
    }
    void TearDown() override
    {
        ModGlobal::clear();
        EngineTest::TearDown();
    }
    // The four employees anew, the only ones.
    void makeEmployees()
    {
        // Emptying the table first lets a test call this again and keeps the first names unique,
        // which the lookup of the IDs below depends on.
        db().exec(QStringLiteral("DELETE FROM Tbl_Employees"));
        const char* names[][2] = {{"Anna", "Admin"}, {"Bert", "Chef"}, {"Cora", "Kasse"}, {"Dirk", "Hilfe"}};
        const int levels[] = {0, 2, 4, 8};
        for (int i = 0; i < 4; ++i) {
            // The passwords follow the index, pw0 for Anna up to pw3 for Dirk; tests log in with
            // them.
            engine().createEmployeeAs(0, locator(), QString::fromLatin1(names[i][0]), QString::fromLatin1(names[i][1]),
                QStringLiteral("pw%1").arg(i), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, levels[i]);
            // Written anew on each call, so a test should go through ids and not keep an ID from
            // before.
            ids[i] = db().scalar(QStringLiteral("SELECT ID FROM Tbl_Employees WHERE FirstName = ?"),
                              {QString::fromLatin1(names[i][0])})
                         .toInt();
        }
    }
    // Employee 0 to 3 (levels 0, 2, 4, 8) logged in.
    void logInAs(int employee)
    {
        // Has to match the levels in makeEmployees(), or the session would claim other rights than
        // the stored row. Only the ID and the level are set here, not the user name.
        const int levels[] = {0, 2, 4, 8};
        ModGlobal::setLoggedInEmployeeID(ids[employee]);
        ModGlobal::setLoggedInSecurityLevel(levels[employee]);
    }
    DialogPresenter::Services presenterServices() { return {prompter, panels, nullptr}; }
    // The text is appended to the query as it stands, so a caller may add a WHERE clause after the
    // table name.
    qint64 count(const QString& table) { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong(); }

    // Members are built in the order they are declared, and later ones are handed earlier ones:
    // the prompter goes to data, the clock and the panels to progress, and nearly everything to
    // services, which operations takes. Moving one up could hand on a member that is not built
    // yet.
    cafe::test::LocaleGuard locale{"de_DE"};
    cafe::test::ScriptedPrompter prompter;
    modDataAccess data{prompter};
    RecordingPanels panels;
    cafe::test::ManualClock progressClock;
    ProgressWindow progress{progressClock, panels};
    RecordingDialogs dialogs;
    FakeFillers fillers;
    QtTicketPrinter printer;
    OperationServices services{prompter, data, dialogs, fillers, progress, panels, printer, {}};
    modOperations operations{services};
    // The read commands the lists are handed, for the views they open.
    QuietGeneral quiet{prompter, data, panels};
    int ids[4] = {};
};

} // namespace cafe::admin::test
