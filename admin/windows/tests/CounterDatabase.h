#pragma once

#include "TestApp.h"

#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "common/SettingsStore.h"
#include "engine/Registration.h"
#include "platform/Database.h"
#include "schema/Schema.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ScriptedPrompter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cafe::admin::test {

// The counter logged in at level 0 as Max.Muster on a new cafe database "Cafe Central"; the database and the
// settings live in a temp folder. Tests add their rows through `Database::open(path)`.
class CounterDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApp(); // never destroyed: its end would race the database layer's statics
        SettingsStore::setRootFolder(m_dir.path());
        path = m_dir.filePath(QStringLiteral("Cafe.db"));
        engine::Schema::createCafeDatabase(path, 1, QStringLiteral("Cafe Central"));
        KolmDataEngine::registerClasses();
        ModGlobal::clear();
        ModGlobal::setDataBasePath(path);
        ModGlobal::setLoggedInUserName(QStringLiteral("Max.Muster"));
        ModGlobal::setLoggedInSecurityLevel(0);
    }
    void TearDown() override
    {
        SettingsStore::setRootFolder(QString());
        ModGlobal::clear();
    }

    cafe::test::LocaleGuard locale{"de_DE"};
    QTemporaryDir m_dir;
    QString path;
    cafe::test::ManualClock clock{QDateTime(QDate(2004, 5, 13), QTime(9, 15))};
    cafe::test::ScriptedPrompter prompter;
    modDataAccess data{prompter};
};

// The rows the people lists show: a customer with his account, an employee, and a computer with one log row.
struct PeopleRows {
    qint64 user;
    qint64 computer;
};
inline PeopleRows insertPeople(Database& db)
{
    const qint64 user = db.insert(QStringLiteral("INSERT INTO Tbl_Users (FirstName, LastName) VALUES ('Eva', 'Ernst')"));
    db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserName, UserID, AccountType) VALUES ('eva', ?, 'FLAT')"),
        {user});
    db.exec(QStringLiteral("INSERT INTO Tbl_Employees (FirstName, LastName, SecurityLevel) VALUES ('Max', 'Muster', 0)"));
    const qint64 computer = db.insert(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName) VALUES ('PC1')"));
    db.exec(QStringLiteral("INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn) VALUES (?, 1, "
                           "'2004-05-12 10:00:00')"),
        {computer});
    return {user, computer};
}

} // namespace cafe::admin::test
