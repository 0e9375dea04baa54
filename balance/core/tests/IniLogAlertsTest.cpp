#include "balance/core/Alerts.h"
#include "balance/core/BalanceData.h"
#include "balance/core/BalanceFiles.h"
#include "balance/core/BalanceLog.h"
#include "balance/core/IniReader.h"
#include "balance/core/tests/BalanceFixture.h"
#include "common/RegistryWriter.h"
#include "common/Regional.h"
#include "testsupport/LocaleGuard.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cafe;
using namespace cafe::balance;

namespace {

// ASSERT_TRUE needs a function returning void and leaves just this helper. After a failed open the
// calling test goes on, with the failure recorded.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(IniReader, IniValuesFollowThePrivateProfileRules)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("KolmBalance.ini"));
    // The blanks around the path are there on purpose: the reader has to trim " /data/cafe.db " to
    // "/data/cafe.db". The 300 characters exceed the longest value returned, which is 254.
    writeFile(ini, "[Settings]\r\nProductionDatabase = /data/cafe.db \r\nLong=" + QByteArray(300, 'x')
                       + "\r\n[BalanceLogic]\r\nApplyBalanceLogic=True\r\n");

    struct Case {
        const char* what;
        QString location, section, key, type;
        QVariant defaultValue;
        QVariant expected;
    };
    const Case cases[] = {
        {"value", ini, "Settings", "ProductionDatabase", "S", "", "/data/cafe.db"},
        {"300 characters come back as 254", ini, "Settings", "Long", "S", "", QString(254, 'x')},
        {"missing section gives the default", ini, "FTP", "FTPRemotePort", "S", "21", "21"},
        {"missing key gives the default", ini, "Settings", "Nothing", "S", "15", "15"},
        {"section without regard to case", ini, "settings", "productiondatabase", "S", "", "/data/cafe.db"},
        {"type in lower case", ini, "BalanceLogic", "ApplyBalanceLogic", "s", "", "True"},
        {"unknown type leaves the default", ini, "Settings", "ProductionDatabase", "X", "keep", "keep"},
        {"type D from an ini file leaves the default", ini, "Settings", "Long", "D", 7, 7},
        {"missing file gives the default", dir.filePath("none.ini"), "Settings", "Key", "S", "dflt", "dflt"},
    };
    for (const Case& c : cases) {
        // Starting with a value that no case expects proves that the reader also writes the result
        // when it falls back to the default. The return value is 0 even for a missing file,
        // section or key.
        QVariant value = QStringLiteral("untouched");
        EXPECT_EQ(readRegistryValue(c.location, c.section, c.key, c.type, c.defaultValue, value), 0) << c.what;
        EXPECT_EQ(value, c.expected) << c.what;
    }
}

TEST(IniReader, RegistryRootsInAnyCaseSelectTheSameRoot)
{
    QTemporaryDir dir;
    // Points the registry store at the temporary folder. The call at the end of the test undoes
    // this, because the folder is deleted together with dir.
    RegistryStore::setFolder(dir.path());
    ASSERT_EQ(writeRegistryValue("HKCU", "Software\\Zorvane", "Name", "S", "Cafe"), 0);
    ASSERT_EQ(writeRegistryValue("HKCU", "Software\\Zorvane", "Count", "D", 42), 0);
    ASSERT_EQ(writeRegistryValue("HKCU", "Software\\Zorvane", "Flag", "B", true), 0);

    for (const char* root : {"HKCU", "hkcu", "HkCu"}) {
        QVariant value;
        EXPECT_EQ(readRegistryValue(root, "Software\\Zorvane", "Name", "S", "", value), 0) << root;
        EXPECT_EQ(value.toString(), "Cafe") << root;
    }
    QVariant value;
    EXPECT_EQ(readRegistryValue("HKCU", "Software\\Zorvane", "Count", "d", 0, value), 0);
    EXPECT_EQ(value.toInt(), 42);
    EXPECT_EQ(readRegistryValue("HKCU", "Software\\Zorvane", "Flag", "B", false, value), 0);
    EXPECT_EQ(value, QVariant(true));
    // Nothing was written under HKLM, so the default comes back with the return value 2. A missing
    // ini entry differs: it also gives the default, but returns 0.
    EXPECT_EQ(readRegistryValue("HKLM", "Software\\Zorvane", "Name", "S", "dflt", value), 2);
    EXPECT_EQ(value.toString(), "dflt");
    // The value exists, yet the unknown type Q yields the default, and the call still returns 0.
    EXPECT_EQ(readRegistryValue("HKCU", "Software\\Zorvane", "Name", "Q", "dflt", value), 0);
    EXPECT_EQ(value.toString(), "dflt");
    RegistryStore::setFolder({});
}

namespace {

// Keeps what the log sends to its view. Clearing the rows when the columns are shown imitates a
// list that is rebuilt, so a redraw does not count entries twice.
struct RecordingView final : LogView {
    int columnResets = 0;
    QList<QPair<LogEntry, int>> rows;
    QList<QPair<int, QString>> tray;
    void showLogColumns() override
    {
        ++columnResets;
        rows.clear();
    }
    void addLogRow(const LogEntry& e, int icon) override { rows << qMakePair(e, icon); }
    void setTrayInfo(int icon, const QString& tip) override { tray << qMakePair(icon, tip); }
};

} // namespace

TEST(BalanceLog, SeveritiesSetRowAndTrayIcons)
{
    // The clock stands still at 09:05:07, which makes the time text of the rows predictable.
    cafe::test::ManualClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)));
    CurrentClockScope scope(clock);
    QTemporaryDir dir;
    RecordingView view;
    BalanceLog log(dir.filePath("KolmBalance.log"), &view);

    struct Case {
        QString severity;
        int row;
        int tray; // 0: tray unchanged
    };
    // Severities are matched with their trailing blanks. "Info  " gives row icon 2 and tray icon
    // 2, while "Info" without the blanks counts as unknown: row icon 0 and no change to the tray.
    const Case cases[] = {{"Info  ", 2, 2}, {"Warning", 3, 4}, {"Error  ", 1, 3}, {"Debug", 0, 0}, {"Info", 0, 0}};
    for (const Case& c : cases) {
        // The tray list is cleared for each case, so one call means one item. The rows stay and
        // add up to five for the redraw check below.
        view.tray.clear();
        log.addLogEntry(c.severity, "text of " + c.severity);
        ASSERT_FALSE(view.rows.isEmpty());
        EXPECT_EQ(view.rows.last().second, c.row) << c.severity.toStdString();
        EXPECT_EQ(view.rows.last().first.severity, c.severity);
        if (c.tray == 0) {
            EXPECT_TRUE(view.tray.isEmpty()) << c.severity.toStdString();
        } else {
            ASSERT_EQ(view.tray.size(), 1);
            EXPECT_EQ(view.tray.first().first, c.tray);
            EXPECT_EQ(view.tray.first().second, "Zorvane Network Balance [text of " + c.severity + "]");
        }
    }
    EXPECT_TRUE(view.rows.first().first.time.contains("09:05:07"));

    // The redraw has to reset the columns before adding the entries again; otherwise the view
    // would hold 10 rows instead of 5.
    log.showLogEntries();
    EXPECT_EQ(view.rows.size(), 5);
    log.resetLog();
    EXPECT_EQ(log.count(), 0);
    EXPECT_TRUE(view.rows.isEmpty());
}

TEST(BalanceLog, SavesAppendBlocksEndedByHashLines)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("KolmBalance.log");
    BalanceLog log(file);
    const QByteArray hashes = QByteArray(132, '#') + "\r\n";

    log.saveLog();
    EXPECT_EQ(readFile(file), hashes) << "an empty log appends the # line alone";

    log.addLogEntry(Severity::info(), "Collecting data");
    log.addLogEntry(Severity::warning(), "Größe überschritten");
    log.saveLog();
    log.saveLog();
    // Saving keeps the entries in memory, so the second save writes the same block again. The file
    // then holds #, Info, Warning, #, Info, Warning, #, which puts the # lines at 0, 3 and 6.
    // Splitting at the line feed leaves the carriage return at the end of each line.
    const QList<QByteArray> lines = readFile(file).split('\n');
    ASSERT_EQ(lines.size(), 8); // 7 lines and the empty rest after the last CRLF
    for (int i : {0, 3, 6})
        EXPECT_EQ(lines.at(i) + '\n', hashes);
    EXPECT_TRUE(lines.at(1).startsWith("Info  \t"));
    EXPECT_TRUE(lines.at(1).endsWith("\tCollecting data\r"));
    EXPECT_TRUE(lines.at(2).startsWith("Warning\t"));
    EXPECT_TRUE(lines.at(2).endsWith(QString("\tGröße überschritten\r").toUtf8()));
    EXPECT_EQ(lines.at(4), lines.at(1));

    log.deleteLogFile();
    EXPECT_FALSE(QFile::exists(file));
    log.deleteLogFile(); // a missing file is no error
    log.saveLog();
    // Deleting the file does not empty the log in memory. The new file therefore starts with the
    // first entry and not with a # line.
    EXPECT_TRUE(readFile(file).startsWith("Info  \t")) << "the next save creates a new file";
}

namespace {

// Records each start instead of running a program. With fail set it records nothing and writes to
// reason without a check, so the caller has to pass a valid pointer.
struct RecordingLauncher final : AlertLauncher {
    QList<QPair<QString, QStringList>> started;
    bool fail = false;
    bool startDetached(const QString& program, const QStringList& args, QString* reason) override
    {
        if (fail) {
            *reason = "No such file or directory";
            return false;
        }
        started << qMakePair(program, args);
        return true;
    }
};

} // namespace

TEST(Alerts, SendingDeliversEachTextAndEmptiesTheQueue)
{
    QTemporaryDir dir;
    BalanceLog log(dir.filePath("KolmBalance.log"));
    RecordingLauncher launcher;
    AlertQueue queue;
    queue.addAlert("first");
    queue.addAlert("second");
    queue.sendAlerts("A", "Counter", "/bin/notify", log, launcher);
    // One start per text, not one for the whole queue. The assertion also protects the at() calls
    // below, which need an existing index.
    ASSERT_EQ(launcher.started.size(), 2);
    EXPECT_EQ(launcher.started.at(0).first, "/bin/notify");
    EXPECT_EQ(launcher.started.at(0).second,
              QStringList({"Counter", "Zorvane Network Balance @ A\r\n\r\nfirst"}));
    EXPECT_TRUE(queue.texts().isEmpty());
    ASSERT_EQ(log.count(), 2);
    EXPECT_EQ(log.entries().at(0).description, "Alert sent to Counter");

    struct Case {
        const char* what;
        QString alertToPC, command;
        bool fail;
        int started;
        QString logged; // empty: nothing logged
    };
    // In the second case the launcher would accept a start, so zero starts show that sendAlerts
    // itself stops when the command is empty. The queue is emptied in all three cases: an alert
    // that could not be sent is not kept for later.
    const Case cases[] = {
        {"no AlertToPC: nothing sent", "", "/bin/notify", false, 0, ""},
        {"no command", "Counter", "", false, 0, "Warning"},
        {"command cannot start", "Counter", "/bin/missing", true, 0, "Warning"},
    };
    for (const Case& c : cases) {
        BalanceLog caseLog(dir.filePath("case.log"));
        RecordingLauncher l;
        l.fail = c.fail;
        queue.addAlert("text");
        queue.sendAlerts("A", c.alertToPC, c.command, caseLog, l);
        EXPECT_EQ(l.started.size(), c.started) << c.what;
        EXPECT_TRUE(queue.texts().isEmpty()) << c.what;
        if (c.logged.isEmpty()) {
            EXPECT_EQ(caseLog.count(), 0) << c.what;
        } else {
            ASSERT_EQ(caseLog.count(), 1) << c.what;
            EXPECT_EQ(caseLog.entries().first().severity, c.logged) << c.what;
        }
    }
}

TEST(Alerts, BrowseForFolderGivesTheDefaultWhenCancelled)
{
    balance::test::ScriptedPrompter prompter;
    // Answers are used in the order they were added. The empty optional stands for a cancelled
    // dialog, and the function then returns its last argument.
    prompter.folders.push_back(std::nullopt);
    prompter.folders.push_back(QStringLiteral("/home/cafe/downloads"));
    EXPECT_EQ(browseForFolder(prompter, "Select Target Folder", ""), "");
    EXPECT_EQ(browseForFolder(prompter, "Select Target Folder", ""), "/home/cafe/downloads");
}

TEST(TargetLists, WholeItemsOnly)
{
    struct Case {
        QString list, cafe, removed;
        bool contained;
    };
    // Items are compared whole and with regard to case: "1" does not match "11", and "B" does not
    // match "b". Duplicates go together, so "B;B;C" without B is "C". Removing the last item gives
    // an empty list.
    const Case cases[] = {
        {"B;C", "B", "C", true}, {"B;C", "C", "B", true}, {"B", "B", "", true},   {"11;2", "1", "11;2", false},
        {"", "B", "", false},    {"B;B;C", "B", "C", true}, {"b;C", "B", "b;C", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(removeFromTargetList(c.list, c.cafe), c.removed) << c.list.toStdString() << " - " << c.cafe.toStdString();
        EXPECT_EQ(targetsContain(c.list, c.cafe), c.contained) << c.list.toStdString() << " / " << c.cafe.toStdString();
    }
}

TEST(TargetLists, CafeIdsUsableInNames)
{
    for (const char* good : {"A", "11", "Cafe-Nord", "Zürich_2"})
        EXPECT_TRUE(isUsableCafeId(QString::fromUtf8(good))) << good;
    // Ids go into file names and into lists joined with semicolons, so path characters, the
    // semicolon, "." and "..", blanks and control characters are refused.
    for (const char* bad : {"", ".", "..", "A;B", "a/b", "a\\b", "c:", "<x", "y>", "two words", "tab\there", "nl\n"})
        EXPECT_FALSE(isUsableCafeId(QString::fromUtf8(bad))) << bad;
}

TEST(Formatters, NullStringsAndDatabaseDates)
{
    // The German locale has to be active before the conversions: it is what turns 2.5 into '2,5',
    // with a decimal comma.
    cafe::test::LocaleGuard german("de_DE");
    EXPECT_EQ(clsData::ConvertToNullString(QVariant()), "Null");
    EXPECT_EQ(clsData::ConvertToNullString(QVariant(QMetaType(QMetaType::QDateTime))), "Null");
    EXPECT_EQ(clsData::ConvertToNullString(QStringLiteral("Max")), "'Max'");
    EXPECT_EQ(clsData::ConvertToNullString(2.5), "'2,5'");

    struct Case {
        QDateTime value;
        QString expected;
    };
    // Whatever the locale, the result is month/day/year without leading zeros: 7 March 2005,
    // 09:05:00 becomes 3/7/2005 9:5:0. Days up to 12 would reveal swapped day and month.
    const Case cases[] = {{QDateTime(QDate(2005, 3, 7), QTime(9, 5, 0)), "3/7/2005 9:5:0"},
                          {QDateTime(QDate(2004, 12, 31), QTime(23, 59, 59)), "12/31/2004 23:59:59"},
                          {QDateTime(QDate(2005, 1, 2), QTime(0, 0, 0)), "1/2/2005 0:0:0"}};
    for (const Case& c : cases)
        EXPECT_EQ(clsData::CreateDBDateTime(Regional::dateText(c.value)), c.expected);
    EXPECT_EQ(clsData::CreateDBDateTime("no date"), "no date");
}
