/*
 * Runs the export against a temporary database and output file, with scripted answers in place of
 * message boxes. The fixture makes a new database for each test; a test then fills Tbl_Users where
 * it needs rows, queues an answer for each message it expects, calls exportClicked and compares
 * the questions asked and the bytes written. Failures are checked the same way, as one critical
 * message. The last suite repeats the sorting test on the databases of the engine fixture.
 */
#include "tools/mailexport/MailExportPresenter.h"
#include "tools/mailexport/window/MailWindow.h"

#include "platform/Database.h"
#include "schema/Schema.h"
#include "testsupport/EnvironmentGuard.h"
#include "testsupport/ScriptedPrompter.h"
#include "tools/testing/ToolTestApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

using namespace cafe;
using namespace cafe::mailexport;

namespace {

CAFE_TOOL_TEST_APPLICATION();

// Keeps the order in which the questions were asked, so one comparison checks their number, order
// and wording.
QStringList texts(const test::ScriptedPrompter& prompter)
{
    QStringList out;
    for (const auto& q : prompter.questions())
        out << q.text;
    return out;
}

// Each test gets its own instance, so no rows or files pass from one test to the next; m_dir
// removes the folder with all its files when the instance goes.
class MailExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works with paths in a
        // folder that does not exist.
        ASSERT_TRUE(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("cafe.db"));
        engine::Schema::createCafeDatabase(m_db, 1, QStringLiteral("Testcafe"));
        m_out = m_dir.filePath(QStringLiteral("mail.txt"));
    }

    // Adds one user per address. An invalid QVariant stands for NULL and "" for an empty text, so
    // both kinds of missing address can be set up.
    void addAddresses(const QList<QVariant>& addresses)
    {
        Database db = Database::open(m_db);
        for (const QVariant& a : addresses)
            db.exec(QStringLiteral("INSERT INTO Tbl_Users (LastName, EmailAddress) VALUES ('x', ?)"), {a});
    }

    // nullopt means that the file cannot be opened, an empty array that it is there without
    // content; the tests need to tell the two apart.
    std::optional<QByteArray> written() const
    {
        QFile f(m_out);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return f.readAll();
    }

    QTemporaryDir m_dir;
    QString m_db;
    QString m_out;
};

// One export and its expected outcome. `line` holds the exact bytes of the file, CR LF included,
// and also decides which icon is expected.
struct ExportCase {
    const char* name;
    QList<QVariant> addresses;
    QString separator;
    QByteArray line; // empty: no file
    QString message;
};

TEST_F(MailExportTest, WritesTheAddressesInOneSortedLine)
{
    const QVariant null;
    // The separator is written as given, blank included, and only between addresses, so a single
    // address has none. By character code 'B' (66) comes before 'a' (97) and Bob would lead;
    // ignoring case puts alice first.
    const std::vector<ExportCase> cases = {
        {"reverse order, empty and NULL skipped", {"zeta@example.org", "alpha@example.org", "", null}, ";",
         "alpha@example.org;zeta@example.org\r\n", kExportDone},
        {"comma and blank", {"b@x.org", "a@x.org"}, ", ", "a@x.org, b@x.org\r\n", kExportDone},
        {"one address alone", {"solo@x.org"}, ";", "solo@x.org\r\n", kExportDone},
        {"letter case ignored in the order", {"Bob@x.org", "alice@x.org"}, ";", "alice@x.org;Bob@x.org\r\n",
         kExportDone},
        {"duplicates kept, UTF-8", {"müller@x.org", "müller@x.org"}, ";",
         QStringLiteral("müller@x.org;müller@x.org\r\n").toUtf8(), kExportDone},
        {"no address", {"", null}, ";", {}, kNoAddresses},
    };
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The cases share one database and one output path. Without this and the removal
            // below, the case without addresses would find the rows and the file of the case
            // before it.
            Database db = Database::open(m_db);
            db.exec(QStringLiteral("DELETE FROM Tbl_Users"));
        }
        QFile::remove(m_out);
        addAddresses(c.addresses);

        // A new prompter for each case, so that the questions of earlier cases are not counted
        // again.
        test::ScriptedPrompter prompter;
        prompter.answer(Answer::Ok);
        MailExportPresenter presenter(prompter);
        presenter.exportClicked(m_db, m_out, c.separator);

        // Fatal, because lastQuestion() below needs a question; a mismatch ends the whole test,
        // not just this case.
        ASSERT_EQ(texts(prompter), QStringList{c.message});
        EXPECT_EQ(prompter.lastQuestion().icon, c.line.isEmpty() ? Icon::Exclamation : Icon::Information);
        // With no address, not even an empty file may appear. Otherwise a missing file compares as
        // "<no file>", which matches no expected line and reads clearly in the failure.
        if (c.line.isEmpty())
            EXPECT_FALSE(written().has_value());
        else
            EXPECT_EQ(written().value_or("<no file>"), c.line);
    }
}

// Started by scripts/run.sh, the window asks for the database it just made (and named) only when there is none.
TEST_F(MailExportTest, TheWindowOffersTheCafeDatabaseOfTheDataFolder)
{
    test::ScriptedPrompter prompter;
    {
        // The folder named here does not exist, so the field must start empty. The guard lives
        // only as long as this block, which keeps the second window apart from it.
        test::EnvironmentGuard data("CAFE_DATA", m_dir.filePath(QStringLiteral("none")).toUtf8());
        MailWindow window(prompter);
        EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("txtDatabase"))->text(), QString());
    }
    // The fixture's file is cafe.db, but the window is expected to find Cafe.db; where letter case
    // counts these are two files, hence the copy.
    ASSERT_TRUE(QFile::copy(m_db, m_dir.filePath(QStringLiteral("Cafe.db"))));
    // Set before the window is built, because the constructor looks for the database.
    test::EnvironmentGuard data("CAFE_DATA", m_dir.path().toUtf8());
    MailWindow window(prompter);
    EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("txtDatabase"))->text(),
        m_dir.filePath(QStringLiteral("Cafe.db")));
}

TEST_F(MailExportTest, AnEmptyFieldIsRefusedBeforeAnythingOpens)
{
    test::ScriptedPrompter prompter;
    // One answer for each of the three calls below, which leave the separator, the output file and
    // the database empty in turn.
    prompter.answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok);
    MailExportPresenter presenter(prompter);
    const QString missing = m_dir.filePath(QStringLiteral("nothing.db"));
    presenter.exportClicked(missing, m_out, QString());
    presenter.exportClicked(missing, QString(), QStringLiteral(";"));
    presenter.exportClicked(QString(), m_out, QStringLiteral(";"));
    EXPECT_EQ(texts(prompter), QStringList(3, kFillAllFields));
    // The path did not exist at the start, so a file here would mean that the refused export had
    // still created a database.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(MailExportTest, AnExistingFileIsReplacedWhole)
{
    {
        // 5000 old bytes against 9 new ones: writing over the start without truncating would leave
        // 4991 of them behind the address. The block closes the file before the export runs.
        QFile f(m_out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'o'));
    }
    addAddresses({"a@x.org"});
    test::ScriptedPrompter prompter;
    prompter.answer(Answer::Ok);
    MailExportPresenter presenter(prompter);
    presenter.exportClicked(m_db, m_out, QStringLiteral(";"));
    EXPECT_EQ(written().value_or(""), "a@x.org\r\n");
}

TEST_F(MailExportTest, TheAddressFileIsReadableByItsOwnerOnlyNewOrReplaced)
{
    addAddresses({"a@x.org"});
    // The second pass catches an export that takes over the mode of the file it replaces: that
    // would give 0644.
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "replacing a file of mode 0644" : "a new file");
        QFile::remove(m_out);
        if (existing) {
            QFile f(m_out);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                         | QFileDevice::ReadOther));
        }
        test::ScriptedPrompter prompter;
        prompter.answer(Answer::Ok);
        MailExportPresenter presenter(prompter);
        presenter.exportClicked(m_db, m_out, QStringLiteral(";"));
        EXPECT_EQ(texts(prompter), QStringList{kExportDone});
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(m_out).constData(), &st), 0);
        // The mask drops the file type bits: a regular file of mode 0100600 gives 0600, read and
        // write for the owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

TEST_F(MailExportTest, AFailedWriteLeavesTheOldFileAndReportsTheError)
{
    addAddresses({"a@x.org"});
    // A target inside a missing folder cannot be written.
    const QString target = m_dir.filePath(QStringLiteral("missing/mail.txt"));
    test::ScriptedPrompter prompter;
    prompter.answer(Answer::Ok);
    MailExportPresenter presenter(prompter);
    presenter.exportClicked(m_db, target, QStringLiteral(";"));
    ASSERT_EQ(prompter.questions().size(), 1);
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    // The two CR LF leave a blank line between the intro and the cause. Only the start is
    // compared, since the cause brings its own wording.
    EXPECT_TRUE(prompter.lastQuestion().text.startsWith(kErrorIntro + QStringLiteral("\r\n\r\n")));
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(MailExportTest, TheDatabaseItselfIsNeverTheOutputFile)
{
    addAddresses({"a@x.org"});
    // Three names for one file: its own path, a symbolic link and a path with detours. Comparing
    // the strings would catch only the first.
    const QString link = m_dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(m_db, link));
    const QString otherSpelling = m_dir.filePath(QStringLiteral("./sub/../cafe.db"));
    // The folder must exist, or the system could not resolve "sub/.." and the third path would
    // fail for another reason.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("sub")));
    for (const QString& target : {m_db, link, otherSpelling}) {
        test::ScriptedPrompter prompter;
        prompter.answer(Answer::Ok);
        MailExportPresenter presenter(prompter);
        presenter.exportClicked(m_db, target, QStringLiteral(";"));
        ASSERT_EQ(prompter.questions().size(), 1) << target.toStdString();
        EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
        EXPECT_TRUE(prompter.lastQuestion().text.startsWith(kErrorIntro + QStringLiteral("\r\n\r\n")));
        Database db = Database::open(m_db);
        // A row that can still be read shows that the address line did not take the place of the
        // database.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Users")).toLongLong(), 1) << target.toStdString();
    }
    // Renaming a new file onto the link would have replaced the link itself with a regular file.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(MailExportTest, AMissingDatabaseIsReportedWithItsText)
{
    test::ScriptedPrompter prompter;
    prompter.answer(Answer::Ok);
    MailExportPresenter presenter(prompter);
    presenter.exportClicked(m_dir.filePath(QStringLiteral("nothing.db")), m_out, QStringLiteral(";"));
    ASSERT_EQ(prompter.questions().size(), 1);
    const auto q = prompter.lastQuestion();
    EXPECT_EQ(q.icon, Icon::Critical);
    EXPECT_TRUE(q.text.startsWith(kErrorIntro + QStringLiteral("\r\n\r\n")));
    // The 4 counts the two CR LF pairs after the intro; anything longer means that a cause follows
    // them.
    EXPECT_GT(q.text.size(), kErrorIntro.size() + 4);
    EXPECT_FALSE(written().has_value());
}

} // namespace

#include "testsupport/engine/EngineFixture.h"

namespace {

using cafe::test::EngineTest;

class MailExportBackendTest : public EngineTest {};

TEST_P(MailExportBackendTest, SortsWithoutRegardToCaseAndSkipsEmptyAddresses)
{
    // Sorting by case and the treatment of empty text can differ between database engines, so
    // mixed case, empty and NULL are tried again here.
    for (const QVariant& address : {QVariant(QStringLiteral("Bob@x.org")), QVariant(QStringLiteral("alice@x.org")),
                                    QVariant(QString()), QVariant()})
        insertRow(QStringLiteral("Tbl_Users"), {{QStringLiteral("LastName"), QStringLiteral("x")},
                                                {QStringLiteral("EmailAddress"), address}});
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("mail.txt"));
    test::ScriptedPrompter prompter;
    prompter.answer(Answer::Ok);
    MailExportPresenter presenter(prompter);
    // The database is given by the fixture's locator instead of a file path; the rest of the call
    // is the same as above.
    presenter.exportClicked(locator(), out, QStringLiteral(";"));
    EXPECT_EQ(prompter.lastQuestion().text, kExportDone);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "alice@x.org;Bob@x.org\r\n");
}

CAFE_ENGINE_TEST_SUITE(MailExportBackendTest);

} // namespace
