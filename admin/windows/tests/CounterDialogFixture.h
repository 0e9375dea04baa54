#pragma once

#include "TestApp.h"

#include "admin/core/DialogPresenter.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modOperations.h"
#include "admin/core/tests/OperationsSupport.h"
#include "common/SettingsStore.h"
#include "engine/Registration.h"
#include "platform/print/QtTicketPrinter.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ScriptedPrompter.h"
#include "testsupport/engine/EngineFixture.h"

#include <QTemporaryDir>

namespace cafe::admin::test {

// A counter dialog's presenter on a real cafe database (both backends), logged in at level 0 in cafe "CC" with
// a maximum rate of 3.00 per hour. The operations' dialogs record; the presenters' own dialogs are real.
class CounterDialogTest : public cafe::test::EngineTest {
protected:
    void SetUp() override
    {
        testApp();
        EngineTest::SetUp();
        SettingsStore::setRootFolder(m_settings.path());
        KolmDataEngine::registerClasses();
        ModGlobal::clear();
        ModGlobal::setDataBasePath(locator());
        ModGlobal::setCafeID(QStringLiteral("CC"));
        ModGlobal::setLoggedInSecurityLevel(0);
        ModGlobal::setLoggedInEmployeeID(1);
        ModGlobal::setMaximumRate(3.0);
        ModGlobal::setMinimumTimeAmount(30);
        // The payment dialog books what it is handed, unless a test says otherwise.
        dialogs.onLoad = [](RecordingDialog& d) {
            if (d.formName() == QLatin1String("frmPaymentMode"))
                d.completes = true;
        };
        engine().setRateAs(0, locator(), 0.02, 0.05, 0.03, 0, QStringLiteral("LINEAR"), 5);
    }
    void TearDown() override
    {
        settle();
        SettingsStore::setRootFolder(QString());
        ModGlobal::clear();
        EngineTest::TearDown();
    }
    DialogPresenter::Services presenterServices() { return {prompter, panels, &dialogs}; }
    qint64 count(const QString& table) { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong(); }

    QTemporaryDir m_settings;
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
    // The read commands the presenters are handed, for the views they open.
    QuietGeneral quiet{prompter, data, panels};
};

} // namespace cafe::admin::test
