/*
 * Prepares the shared surroundings of presenter tests: the base fixture's database comes up first,
 * the global state is then pointed at it, and a scripted prompter and recording panels take the
 * place of the dialogs.
 */
#pragma once

#include "admin/core/DialogPresenter.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/tests/OperationsSupport.h"
#include "engine/Registration.h"
#include "testsupport/ScriptedPrompter.h"
#include "testsupport/engine/EngineFixture.h"

namespace cafe::admin::test {

// A workstation editor's presenter on a real cafe database (both backends), logged in at level 0.
class WorkstationEditorTest : public cafe::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        KolmDataEngine::registerClasses();
        // ModGlobal outlives a single test, so it is emptied here and again in TearDown.
        ModGlobal::clear();
        ModGlobal::setDataBasePath(locator());
        ModGlobal::setLoggedInSecurityLevel(0);
    }
    void TearDown() override
    {
        ModGlobal::clear();
        EngineTest::TearDown();
    }
    DialogPresenter::Services services() { return {prompter, panels, nullptr}; }
    qint64 count(const QString& table) { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong(); }

    cafe::test::ScriptedPrompter prompter;
    // Built from prompter, which must stay declared above it.
    modDataAccess data{prompter};
    RecordingPanels panels;
};

} // namespace cafe::admin::test
