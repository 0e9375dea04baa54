/*
 * Saves programs through the editor and checks which rows exist afterwards, which question was
 * asked and whether the dialog closed. Most tests go through one helper that sets the current
 * computer and program, types a name and a fixed path and presses save, so the action decides what
 * the save does. The starting point is one program, "Browser", on computer 1. Browsing for a path
 * is tested on a dialog of its own, without saving.
 */
#include "WorkstationFixture.h"

#include "admin/workstations/NewApplication.h"

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

// Compared letter for letter with the question shown, so the wording and spelling here follow the
// program's text.
const QString duplicateApplicationText = QStringLiteral("Applikation konnte niht erstellt werden. Eine Applikation mit demselben "
                                             "Namen ist diesem Computer bereits zugewiesen.");

class NewApplicationTest : public test::WorkstationEditorTest {
protected:
    void SetUp() override
    {
        WorkstationEditorTest::SetUp();
        browser = insertRow(QStringLiteral("Tbl_Application"), {{QStringLiteral("ComputerID"), 1},
            {QStringLiteral("AppName"), QStringLiteral("Browser")},
            {QStringLiteral("AppExeName"), QStringLiteral("/usr/bin/firefox")}});
    }
    // Saves "Browser" typed into a new editor with the action for the computer given.
    bool save(const QString& action, int computer, const QString& name)
    {
        // Both IDs are set for every action: a create takes the computer from here, an edit
        // changes the program that is current.
        ModGlobal::setCurrentComputerID(computer);
        ModGlobal::setCurrentApplicationID(int(browser));
        NewApplication dialog(services());
        dialog.setAction(action);
        dialog.setField(QStringLiteral("txtAppName"), name);
        // The backslashes and the apostrophe must reach the database unchanged; a path put
        // unquoted into a statement would break on them.
        dialog.setField(QStringLiteral("txtAppExeName"), QStringLiteral("C:\\O'Neill\\app.exe"));
        dialog.CmdSave_Click();
        if (!dialog.completed()) {
            EXPECT_EQ(dialog.text(QStringLiteral("txtAppName")), name) << "the typed values stay";
        }
        return dialog.completed();
    }
    qint64 programs(int computer, const QString& name)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Application WHERE ComputerID = ? AND AppName = ?"),
                       {computer, name})
            .toLongLong();
    }

    qint64 browser = 0;
};

TEST_P(NewApplicationTest, ANameTheComputerHasIsRefusedWith81AndTheSameNameOnAnotherComputerIsAccepted)
{
    // One answer for the one refusal. The save on computer 2 has to get by without a question.
    prompter.answer(Answer::Ok);
    EXPECT_FALSE(save(QStringLiteral("CreateApplication"), 1, QStringLiteral("Browser")));
    EXPECT_EQ(prompter.lastQuestion().text, duplicateApplicationText);
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    EXPECT_EQ(programs(1, QStringLiteral("Browser")), 1);

    EXPECT_TRUE(save(QStringLiteral("CreateApplication"), 2, QStringLiteral("Browser")));
    EXPECT_EQ(programs(2, QStringLiteral("Browser")), 1);
    // Needs no name in the condition, since the create above stored the one program of computer 2.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT AppExeName FROM Tbl_Application WHERE ComputerID = 2")).toString(),
        QStringLiteral("C:\\O'Neill\\app.exe"));
    prompter.expectEmpty();
}

TEST_P(NewApplicationTest, AnEditChangesTheCurrentProgramAndAnUnknownActionSavesNothing)
{
    // Renames the row instead of adding one: "Editor" is then found once on computer 1 and
    // "Browser" no longer.
    EXPECT_TRUE(save(QStringLiteral("EditApplication"), 1, QStringLiteral("Editor")));
    EXPECT_EQ(programs(1, QStringLiteral("Editor")), 1);
    EXPECT_EQ(programs(1, QStringLiteral("Browser")), 0);

    // Without an action the dialog still closes as completed, so the return value alone does not
    // prove a save; the row count does.
    EXPECT_TRUE(save(QString(), 1, QStringLiteral("Anders")));
    EXPECT_EQ(count(QStringLiteral("Tbl_Application")), 1);
    prompter.expectEmpty();
}

TEST_P(NewApplicationTest, ALevelThatMayNotCreateIsRefusedAndTheDialogStays)
{
    ModGlobal::setLoggedInSecurityLevel(8);
    prompter.answer(Answer::Ok);
    // A free name on a computer without programs, so the refusal cannot come from a duplicate and
    // must come from the level.
    EXPECT_FALSE(save(QStringLiteral("CreateApplication"), 2, QStringLiteral("Spiel")));
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    EXPECT_EQ(count(QStringLiteral("Tbl_Application")), 1);
}

TEST_P(NewApplicationTest, BrowseWritesTheChosenPathAndACancelKeepsTheText)
{
    NewApplication dialog(services());
    dialog.setField(QStringLiteral("txtAppExeName"), QStringLiteral("alt"));
    // The cancel comes first, while the box holds "alt": an empty result from the file dialog must
    // not wipe the text. The second click then replaces it.
    prompter.cancel();
    dialog.cmdBrowse_Click();
    EXPECT_EQ(dialog.text(QStringLiteral("txtAppExeName")), QStringLiteral("alt"));
    prompter.answerFile(QStringLiteral("/opt/spiel/start"));
    dialog.cmdBrowse_Click();
    EXPECT_EQ(dialog.text(QStringLiteral("txtAppExeName")), QStringLiteral("/opt/spiel/start"));
}

CAFE_ENGINE_TEST_SUITE(NewApplicationTest);

} // namespace
} // namespace cafe::admin
