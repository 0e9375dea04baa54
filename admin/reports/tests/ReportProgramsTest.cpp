/*
 * Checks how a report program is found on disk and how the window that lists such programs adds,
 * deletes, saves and runs them. The search tests build real files in a temp folder and compare the
 * program and folder found. The window tests drive the click handlers against a real database
 * file, while file dialogs, messages, process starts and the mouse pointer go to fakes that record
 * what happened. Root folder, database path and security level are global state, so SetUp and
 * TearDown have to stay paired.
 */
#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/lists/ReportingPackagesFiller.h"
#include "admin/reports/ReportProgramSearch.h"
#include "admin/reports/ReportingPackages.h"
#include "common/SettingsStore.h"
#include "engine/Registration.h"
#include "platform/Database.h"
#include "platform/process/FakeProcessControl.h"
#include "schema/Schema.h"
#include "testsupport/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cafe::admin::reports::test {
namespace {

using cafe::test::ScriptedPrompter;

// A folder tree in a temp folder: programs, plain files, links and folders made by relative path.
class ProgramTree {
public:
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    // Parent folders are made first, since opening a file does not create them. The permissions
    // are then set as a whole, so the owner's execute bit depends on the flag alone.
    void program(const QString& relative, bool executable = true)
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n");
        file.close();
        QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            p |= QFile::ExeOwner;
        file.setPermissions(p);
    }
    void folder(const QString& relative) { QDir().mkpath(path(relative)); }
    // The target is used as given, so callers pass an absolute path; a relative one would be
    // resolved from the link's own folder.
    void link(const QString& relative, const QString& target)
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile::link(target, path(relative));
    }

private:
    QTemporaryDir m_dir;
};

// The tree sets a trap for each rule: a match in the folder itself beats one in a subfolder,
// subfolders go by name and not by creation (order/a, though b was made first), and links, files
// without execute permission and folders of the sought name are not taken as programs.
TEST(ReportProgramSearchTest, TheFirstRegularProgramOfThatNameIsFoundInTheFoldersInOrder)
{
    ProgramTree t;
    t.program("d/Umsatz");
    t.program("e/Umsatz");
    t.program("own/sub/Kasse");
    t.program("own/Kasse");
    t.program("order/b/Liste");
    t.program("order/a/Liste");
    t.program("linked/Wert");      // only reachable through the link below
    t.link("withlink/Wert", t.path("linked/Wert"));
    // The linked folder is called aa so that it sorts before z: a search that followed links would
    // end there and not at withlink/z/Wert.
    t.link("withlink/aa", t.path("linked"));
    t.program("withlink/z/Wert");
    t.program("plain/Tabelle", false);
    t.program("plain/z/Tabelle");
    t.folder("named/Bericht");
    t.program("named/Bericht/Bericht");
    t.program("case/umsatz");
    // This file exists one level above own, so "../x" finds nothing because of its path part and
    // not because the target is missing.
    t.program("x");

    struct Case {
        QStringList folders;
        const char* name;
        const char* found; // relative path, empty: nothing
    };
    const QList<Case> cases{
        {{"d", "e"}, "Umsatz", "d/Umsatz"},
        {{"missing", "e", "d"}, "Umsatz", "e/Umsatz"},
        {{"own"}, "Kasse", "own/Kasse"},
        {{"order"}, "Liste", "order/a/Liste"},
        {{"withlink"}, "Wert", "withlink/z/Wert"},
        {{"plain"}, "Tabelle", "plain/z/Tabelle"},
        {{"named"}, "Bericht", "named/Bericht/Bericht"},
        {{"case"}, "Umsatz", ""},
        {{"own"}, "../x", ""},
        {{"own/sub"}, "..", ""},
        {{"own"}, "sub/Kasse", ""},
        {{"own"}, "", ""},
        {{}, "Kasse", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + c.folders.join(',').toStdString());
        QStringList folders;
        for (const QString& f : c.folders)
            folders << t.path(f);
        const ReportProgramSearch::Found found = ReportProgramSearch::find(folders, QString::fromLatin1(c.name));
        // An empty expected path means that nothing may be found; the test looks at its first
        // character.
        if (!*c.found) {
            EXPECT_FALSE(found.isFound()) << found.program.toStdString();
            continue;
        }
        EXPECT_EQ(found.program, t.path(QString::fromLatin1(c.found)));
        EXPECT_EQ(found.folder, QFileInfo(t.path(QString::fromLatin1(c.found))).absolutePath());
    }
    // A NUL inside the stored name never matches.
    EXPECT_FALSE(ReportProgramSearch::find({t.path("own")}, QStringLiteral("Kasse") + QChar(0)).isFound());
}

// The report programs' window on a real cafe database, its programs in a temp folder tree.
class ReportingPackagesTest : public ::testing::Test {
protected:
    // The old globals are cleared before the path and level are set, so nothing of an earlier test
    // remains. Level 0 may save the list; the refused save below uses level 2.
    void SetUp() override
    {
        SettingsStore::setRootFolder(m_dir.path());
        dbPath = m_dir.filePath(QStringLiteral("Cafe.db"));
        engine::Schema::createCafeDatabase(dbPath, 1, QStringLiteral("Cafe Central"));
        KolmDataEngine::registerClasses();
        ModGlobal::clear();
        ModGlobal::setDataBasePath(dbPath);
        ModGlobal::setLoggedInSecurityLevel(0);
    }
    // These settings outlive the fixture object and would otherwise point later tests at a temp
    // folder that is gone.
    void TearDown() override
    {
        SettingsStore::setRootFolder(QString());
        ModGlobal::clear();
    }
    // Detached from its parent so that the returned pointer alone owns the object. The folder
    // callback reads the member when it is called, so a test may also change folders afterwards.
    std::unique_ptr<ReportingPackages> behaviour()
    {
        auto b = std::make_unique<ReportingPackages>(
            window, ReportingPackages::Services{prompter, processes,
                        [this](bool on) { pointer << (on ? "hourglass" : "normal"); },
                        [this] { return folders; }});
        b->setParent(nullptr);
        return b;
    }
    // Reads the table through a connection of its own, in ID order, so the result shows what was
    // really saved and in which sequence.
    QStringList stored()
    {
        QStringList rows;
        Database db = Database::open(dbPath);
        const ResultTable t =
            db.query(QStringLiteral("SELECT PackageName, PackageExeFile FROM Tbl_ReportingPackages ORDER BY ID"));
        for (int r = 0; r < t.rowCount(); ++r)
            rows << t.value(r, 0).toString() + QLatin1Char('|') + t.value(r, 1).toString();
        return rows;
    }
    void select(int row) { window.list().setSelection(row, row); }

    QTemporaryDir m_dir;
    QString dbPath;
    ProgramTree tree;
    QStringList folders;
    ListWindow window{QStringLiteral("frmReportingPackages")};
    ScriptedPrompter prompter;
    FakeProcessControl processes;
    QStringList pointer;
};

// Three clicks meet three scripted answers: a full path is cut to its file name, a bare name is
// kept and the cancel adds nothing. The same program may stand in the list twice, and both rows
// are saved.
TEST_F(ReportingPackagesTest, AChosenFileIsAddedByItsNameAndSavedInBothColumns)
{
    folders = {tree.path("reports"), tree.path("more")};
    auto b = behaviour();
    setReportingPackageLines(window, {QStringLiteral("Kasse")});
    prompter.answerFile(tree.path("reports/Umsatz")).answerFile(QStringLiteral("Umsatz")).cancel();
    b->cmdAdd_Click();
    b->cmdAdd_Click();
    b->cmdAdd_Click();
    ASSERT_EQ(prompter.questions().size(), 3);
    EXPECT_EQ(prompter.questions().first().kind, ScriptedPrompter::Kind::OpenFile);
    EXPECT_EQ(prompter.questions().first().text, QStringLiteral("Applikations (*)"));
    EXPECT_EQ(reportingPackageLines(window), (QStringList{"Kasse", "Umsatz", "Umsatz"}));
    ASSERT_TRUE(b->cmdOK_Click());
    EXPECT_EQ(stored(), (QStringList{"Kasse|Kasse", "Umsatz|Umsatz", "Umsatz|Umsatz"}));
    prompter.expectEmpty();
}

// The table starts with a row A, so an empty table at the end proves that saving removes rows
// whose lines are gone. Row 1 is deleted before row 0 to keep the indexes simple.
TEST_F(ReportingPackagesTest, DeletingEveryLineAndClosingEmptiesTheTable)
{
    Database::open(dbPath).exec(
        QStringLiteral("INSERT INTO Tbl_ReportingPackages (PackageName, PackageExeFile) VALUES ('A', 'A')"));
    auto b = behaviour();
    setReportingPackageLines(window, {QStringLiteral("A"), QStringLiteral("B")});
    b->CmdDelete_Click(); // nothing selected
    EXPECT_EQ(reportingPackageLines(window).size(), 2);
    select(1);
    b->CmdDelete_Click();
    select(0);
    b->CmdDelete_Click();
    EXPECT_TRUE(reportingPackageLines(window).isEmpty());
    ASSERT_TRUE(b->cmdOK_Click());
    EXPECT_TRUE(stored().isEmpty());
    prompter.expectEmpty();
}

// Security level 2 makes the save fail. The stored row A must survive, and the window must keep B
// so that the user's input is not lost.
TEST_F(ReportingPackagesTest, ARefusedSaveIsToldAndKeepsTheLines)
{
    Database::open(dbPath).exec(
        QStringLiteral("INSERT INTO Tbl_ReportingPackages (PackageName, PackageExeFile) VALUES ('A', 'A')"));
    ModGlobal::setLoggedInSecurityLevel(2);
    auto b = behaviour();
    setReportingPackageLines(window, {QStringLiteral("B")});
    prompter.answer(Answer::Ok);
    EXPECT_FALSE(b->cmdOK_Click());
    EXPECT_EQ(prompter.lastQuestion().text, ReportingPackages::saveFailureText());
    EXPECT_EQ(prompter.lastQuestion().title, QStringLiteral("Zorvane"));
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    EXPECT_EQ(reportingPackageLines(window), QStringList{"B"});
    EXPECT_EQ(stored(), QStringList{"A|A"});
}

// The first folder is searched with all its subfolders before the second is looked at, so
// first/sub/Umsatz wins over second/Umsatz. Kunden in first lacks execute permission, so the
// search goes on to second/deeper.
TEST_F(ReportingPackagesTest, RunStartsTheFirstMatchInItsFolderWithoutArguments)
{
    tree.program("first/sub/Umsatz");
    tree.program("second/Umsatz");
    tree.program("first/Kunden", false);
    tree.program("second/deeper/Kunden");
    tree.program("x");
    folders = {tree.path("first"), tree.path("second")};
    auto b = behaviour();
    setReportingPackageLines(window, {QStringLiteral("Umsatz"), QStringLiteral("Kunden"), QStringLiteral("../x"),
                                         QStringLiteral("Fehlt")});
    b->cmdRun_Click(); // nothing selected
    EXPECT_TRUE(processes.starts.isEmpty());
    EXPECT_TRUE(pointer.isEmpty());
    for (int row = 0; row < 4; ++row) {
        select(row);
        b->cmdRun_Click();
    }
    ASSERT_EQ(processes.starts.size(), 2);
    EXPECT_EQ(processes.starts.at(0).program, tree.path("first/sub/Umsatz"));
    EXPECT_EQ(processes.starts.at(0).workingFolder, tree.path("first/sub"));
    EXPECT_TRUE(processes.starts.at(0).arguments.isEmpty());
    EXPECT_EQ(processes.starts.at(1).program, tree.path("second/deeper/Kunden"));
    EXPECT_EQ(processes.starts.at(1).workingFolder, tree.path("second/deeper"));
    // Four runs switch the pointer twice each, to the hourglass and back, including the two that
    // found no program.
    EXPECT_EQ(pointer.size(), 8);
    EXPECT_EQ(pointer.last(), QStringLiteral("normal"));
    // A start that fails is passed over.
    processes.failStarts = true;
    select(0);
    b->cmdRun_Click();
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin::reports::test
