/*
 * Loses the server's answer to a committed INSERT and checks that a second OK in the same editor
 * does not store the row twice. Four editors go through one loop: each case opens its editor with
 * the texts typed and hands back the dialog with its OK. The first OK must leave the editor open
 * although the row is stored; the second must close it with the row count unchanged. The database
 * path points at the proxy during the test and is set back when the test ends.
 */
#include "WorkstationFixture.h"

#include "admin/core/KeyedWrite.h"
#include "admin/core/ListWindow.h"
#include "admin/workstations/IPPhone.h"
#include "admin/workstations/NewApplication.h"
#include "admin/workstations/NewComputer.h"
#include "admin/workstations/NewScreenSaver.h"
#include "testsupport/LostAnswerProxy.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace cafe::admin {
namespace {

class WorkstationEditorsLostAnswerTest : public test::WorkstationEditorTest {};

// A new computer, program, prefix or advertising page whose answer was lost after the server stored it: OK again
// is told that the first try was stored, closes the editor as saved and stores no second row, nor is it a taken name.
TEST_P(WorkstationEditorsLostAnswerTest, OkAgainAfterALostAnswerStoresTheNewRowOnce)
{
    // GTEST_SKIP returns from the test body, so for the other engines neither the proxy nor the
    // changed database path comes into being.
    if (GetParam() != Database::Backend::PostgreSQL)
        GTEST_SKIP() << "the answer is lost between a PostgreSQL server and the counter";
    // Gives the program case a computer to belong to. It also means that Tbl_Computer does not
    // start empty, which is why the loop compares with a count taken beforehand.
    const qint64 pc = insertRow(QStringLiteral("Tbl_Computer"), {{"ComputerName", "PC01"}, {"Enabled", true}});
    ModGlobal::setCurrentComputerID(int(pc));
    cafe::test::LostAnswerProxy wire(locator());
    ModGlobal::setDataBasePath(wire.locator());
    // Runs on every way out, a failed ASSERT included. Declared after the proxy, it is destroyed
    // first, so the path is set back before the proxy goes away.
    const auto direct = qScopeGuard([&] { ModGlobal::setDataBasePath(locator()); });
    ListWindows windows;

    // An editor with its texts typed, and its OK.
    struct Editor {
        std::unique_ptr<DialogPresenter> dialog;
        std::function<void()> ok;
    };
    struct Case {
        const char* table;
        // A function and not a finished editor, so that each dialog is built when its turn in the
        // loop comes.
        std::function<Editor()> open;
    };
    const auto typed = [](DialogPresenter& d, const char* action,
                           std::initializer_list<std::pair<const char*, const char*>> texts) {
        d.setAction(QString::fromLatin1(action));
        for (const auto& [field, value] : texts)
            d.setField(QString::fromLatin1(field), QString::fromUtf8(value));
    };
    const Case cases[] = {
        {"Tbl_Computer", [&] {
             auto d = std::make_unique<NewComputer>(services(), windows);
             typed(*d, "CreateComputer", {{"txtComputerName", "PC02"}});
             // Taken before the move, which leaves d empty. The pointer stays valid as long as the
             // Editor that owns the dialog, so the OK must not outlive it.
             NewComputer* raw = d.get();
             return Editor{std::move(d), [raw] { raw->CmdSave_Click(); }};
         }},
        {"Tbl_Application", [&] {
             auto d = std::make_unique<NewApplication>(services());
             typed(*d, "CreateApplication", {{"txtAppName", "Browser"}, {"txtAppExeName", "/usr/bin/firefox"}});
             NewApplication* raw = d.get();
             return Editor{std::move(d), [raw] { raw->CmdSave_Click(); }};
         }},
        {"Tbl_IPPhone", [&] {
             auto d = std::make_unique<IPPhone>(services(), windows);
             typed(*d, "CreatePhoneNumber", {{"txtPrefix", "0049"}, {"txtPricePerMinute", "0,15"},
                 {"txtProviderPricePerMinute", "0,1"}, {"txtDescription", "Deutschland"}});
             IPPhone* raw = d.get();
             return Editor{std::move(d), [raw] { raw->cmdOK_Click(); }};
         }},
        {"Tbl_ScreenSaverSites", [&] {
             auto d = std::make_unique<NewScreenSaver>(services(), windows);
             typed(*d, "CreateScreenSaverSite", {{"txtURL", "http://werbung.example/"}});
             NewScreenSaver* raw = d.get();
             return Editor{std::move(d), [raw] { raw->CmdSave_Click(); }};
         }},
    };
    for (const Case& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        SCOPED_TRACE(c.table);
        // Tbl_Computer goes from 1 to 2 and must stay at 2 after the second OK.
        const qint64 before = count(table);
        Editor editor = c.open();
        // Armed after the editor is open and before its OK, with the statement of this case's
        // table, so that the commit of the new row is the one whose answer is lost.
        wire.loseAnswerOfCommit(QStringLiteral("INSERT INTO ") + table);
        prompter.answer(Answer::Ok);
        editor.ok();
        // If no answer was lost, the remaining checks would say nothing about a retry, so the test
        // stops here.
        ASSERT_TRUE(wire.lost());
        EXPECT_FALSE(editor.dialog->completed());
        EXPECT_EQ(count(table), before + 1) << "the server stored it";
        prompter.answer(Answer::Ok);
        // Pressed on the same dialog object with the texts untouched: the retry has to be
        // recognised as the same entry, not as a second one with a taken name.
        editor.ok();
        EXPECT_TRUE(editor.dialog->completed()) << prompter.lastQuestion().text.toStdString();
        // Tells the two outcomes apart: a duplicate-name message would also leave the count
        // unchanged.
        EXPECT_EQ(prompter.lastQuestion().text, KeyedWrite::firstTryStoredText());
        EXPECT_EQ(count(table), before + 1);
    }
}

CAFE_ENGINE_TEST_SUITE(WorkstationEditorsLostAnswerTest);

} // namespace
} // namespace cafe::admin
