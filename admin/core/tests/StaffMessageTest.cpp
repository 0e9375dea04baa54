/*
 * Checks that failures reach the staff as German sentences that hold no statement and no driver
 * text. The engine tests provoke real failures, catch them with failureOf, pass them to
 * modDataAccess::shownText and compare the result with the exact wording. Another test lets a data
 * call fail while the message of an earlier failure is still open, to show that one cause is told
 * once at a time. The last one feeds database codes through failureKindOfCode without a database.
 * The armed fault, the lock wait and the database path are process-wide, so each is reset after
 * use.
 */
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "common/Prompter.h"
#include "engine/Registration.h"
#include "common/RecordString.h"
#include "platform/Database.h"
#include "platform/EngineError.h"
#include "platform/StatementFault.h"
#include "testsupport/engine/EngineFixture.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace cafe::admin {
namespace {

using namespace std::chrono_literals;

// The failure a call raises; none when it ran.
std::optional<EngineError> failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EngineError& e) {
        // Returns a copy, so the failure outlives the catch block. An exception of a derived class
        // is cut down to its EngineError part, which is what shownText is given later. Other
        // exception types pass through and fail the test.
        return e;
    }
    return std::nullopt;
}

// No statement, no driver's words: the shown text holds nothing of the English the failure's text begins with.
void expectNothingOfTheDriver(const QString& shown, const EngineError& error)
{
    // Keeps the leading words of the error text: "Disk failed (statement: X)" followed by more
    // lines gives "Disk failed". The text must not be empty, because each string contains the
    // empty string and the check would then fail.
    const QString english = error.text().section(QStringLiteral("\r\n"), 0, 0).section(QStringLiteral(" (statement"), 0, 0);
    EXPECT_FALSE(shown.contains(english)) << english.toStdString();
    // A second net of fixed words, for text that came from elsewhere than the start of the error.
    // The comparison is case-sensitive.
    for (const char* word : {"statement", "COMMIT", "INSERT", "SELECT", "Commit failed", "Database file",
             "A text holds", "Injected", "database is locked", "ERROR"})
        EXPECT_FALSE(shown.contains(QLatin1String(word))) << word;
}

// Real failures of the engine on both backends, and what the staff are told of each.
class StaffMessageTest : public cafe::test::EngineTest {
protected:
    // Both settings are static and would outlast the test. They are undone before the base class
    // tears down, so that an armed fault or a short lock wait cannot reach its cleanup or the next
    // test, even when an ASSERT ended this one early.
    void TearDown() override
    {
        StatementFault::disarm();
        Database::setLockWait(60s);
        EngineTest::TearDown();
    }
    // Calls with 0 as the first argument, which the engine accepts for this write; the refusal row
    // in the table below passes 3 to the same method and is turned down.
    void createPaymentForm(const QString& locator, const QString& name, const QString& description = {})
    {
        engine().createPaymentFormAs(0, locator, name, description);
    }
};

TEST_P(StaffMessageTest, EachRealFailureIsToldInGermanByWhatFailed)
{
    const QString missing = freshLocator();
    // The expected words depend on the backend: the SQLite text names the missing file, while the
    // PostgreSQL text says how to create a database.
    const QString missingShown = isPostgreSQL()
        ? QStringLiteral("Die Datenbank ist keine Cafe-Datenbank. Mit \"createcafedb <Datenbank>\" wird eine angelegt, "
                         "oder die Datenbank des Cafes angeben.")
        : QStringLiteral("Die Datenbankdatei %1 gibt es nicht.").arg(missing);
    // Makes the COMMIT of a write fail without fixing its position in the code. The first write
    // takes any one-time work out of the count, the second is counted, and the third is the one
    // that fails.
    const auto commitFails = [&] {
        createPaymentForm(locator(), QStringLiteral("Warm"));
        StatementFault::count(locator());
        createPaymentForm(locator(), QStringLiteral("Gezaehlt"));
        const int commit = StatementFault::counted(); // the last statement of the write is its COMMIT
        // If the counted write took five statements, the fifth of the next write fails. This works
        // because both writes run the same statements; a change that makes them differ would hit
        // another statement than the COMMIT.
        StatementFault::arm(locator(), commit);
        createPaymentForm(locator(), QStringLiteral("Karte"));
    };
    // With whatFailed empty, the cause is shown alone; otherwise those words come first, followed
    // by a blank line and the cause, as the first two rows show for the same failure.
    const struct {
        const char* name;
        std::function<void()> call;
        QString whatFailed;
        QString shown;
    } cases[] = {
        {"a database that is not there", [&] { createPaymentForm(missing, QStringLiteral("Bar2")); }, {}, missingShown},
        {"the same, with the site's words", [&] { createPaymentForm(missing, QStringLiteral("Bar2")); },
            QStringLiteral("Die Zahlungsart wurde nicht gespeichert."),
            QStringLiteral("Die Zahlungsart wurde nicht gespeichert.\r\n\r\n") + missingShown},
        {"a refused character",
            [&] { createPaymentForm(locator(), QStringLiteral("Bar3"), QStringLiteral("a") + RecordString::separator()); },
            {},
            QStringLiteral("Ein Text enthält das Zeichen mit dem Code %1, das nicht gespeichert werden kann.")
                .arg(RecordString::separator().unicode())},
        {"a failed commit", commitFails, {},
            QStringLiteral("Die Änderungen konnten nicht in die Datenbank geschrieben werden; es wurde nichts "
                           "gespeichert.")},
        {"the engine's own refusal", [&] { engine().createPaymentFormAs(3, locator(), QStringLiteral("Bar4"), {}); }, {},
            QStringLiteral("Zugriff verweigert! Sie haben nicht genügend Rechte um diese Operation durchzuführen.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<EngineError> error = failureOf(c.call);
        // Disarmed before the assertions, so that neither the next row nor the count at the end
        // runs into a fault left behind by the commit row.
        StatementFault::disarm();
        ASSERT_TRUE(error.has_value());
        const QString shown = modDataAccess::shownText(*error, c.whatFailed);
        EXPECT_EQ(shown.toStdString(), c.shown.toStdString());
        // A failure of kind Own is shown in its own words. The check would find the error's text
        // in the message and fail, so it is left out for that kind.
        if (error->kind() != FailureKind::Own)
            expectNothingOfTheDriver(shown, *error);
    }
    // The message says that nothing was saved; this confirms that the write with the failed commit
    // left no row.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_PaymentForms WHERE PaymentForm = 'Karte'")).toInt(), 0);
}

// SQLite's write turn held by another connection past the lock wait.
TEST_P(StaffMessageTest, ADatabaseHeldByAnotherWriterIsToldAsBusy)
{
    if (isPostgreSQL())
        GTEST_SKIP() << "PostgreSQL waits on its row locks, not on a turn of the file";
    // Shortens the wait to 200 ms. With the 60 seconds that TearDown restores, the test would sit
    // that long before the write gives up.
    Database::setLockWait(200ms);
    // Has to stay alive until the write below has failed; it holds the write turn up to the end of
    // the test.
    Transaction holding(db());
    const std::optional<EngineError> error = failureOf([&] { createPaymentForm(locator(), QStringLiteral("Bar5")); });
    ASSERT_TRUE(error.has_value());
    const QString shown = modDataAccess::shownText(*error);
    EXPECT_EQ(shown, QStringLiteral("Die Datenbank ist gerade von einem anderen Programm belegt; es wurde nichts "
                                    "gespeichert. Bitte später erneut versuchen."));
    expectNothingOfTheDriver(shown, *error);
}

CAFE_ENGINE_TEST_SUITE(StaffMessageTest);

// A prompter whose first message lets a poll fail meanwhile, as a box that turns the event loop does.
class PollingPrompter final : public Prompter {
public:
    std::function<void()> whileShown;
    QStringList told;
    Answer ask(const Question& q) override
    {
        told << q.text;
        // Empties whileShown before the poll runs. A message told during the poll comes back into
        // ask, finds nothing to run and returns; otherwise the poll would call itself without end.
        if (auto poll = std::exchange(whileShown, {}))
            poll();
        return Answer::Ok;
    }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askFolder(const QString&, const QString&) override { return {}; }
    std::optional<quint32> askColor(const QString&, quint32) override { return {}; }
};

// While the message of a failure is open, the same cause failing again (the next poll) is not told a second time
// over it, in the words of any site; another cause is told. Once it is closed, the cause is told again.
TEST(StaffMessage, OneMessagePerCauseAtATime)
{
    KolmDataEngine::registerClasses();
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("nicht-da.db"));
    const QString folder = dir.path();
    PollingPrompter prompter;
    modDataAccess data(prompter);
    // The path is global. The guard resets it even when the ASSERT below leaves the test early.
    const auto restore = qScopeGuard([] { ModGlobal::setDataBasePath(QString()); });
    ModGlobal::setDataBasePath(missing);
    ResultTable read;
    // Runs inside the first message. The two calls on the missing file add nothing to told, the
    // call on the folder adds the second text, and the path goes back so that the last read fails
    // for the first cause again.
    prompter.whileShown = [&] {
        data.dbGetAllAccounts(read, {}); // the next poll
        data.dbGetOpenOrders(read);  // the same cause in the fixed words
        ModGlobal::setDataBasePath(folder);
        data.dbGetAllAccounts(read, {}); // another cause
        ModGlobal::setDataBasePath(missing);
    };
    data.dbGetAllAccounts(read, {});
    // Must be an ASSERT, since at(0) and at(1) below need both entries. One text comes from the
    // outer call and one from the folder.
    ASSERT_EQ(prompter.told.size(), 2) << prompter.told.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(prompter.told.at(0).contains(QStringLiteral("gibt es nicht")));
    EXPECT_TRUE(prompter.told.at(1).contains(QStringLiteral("ist ein Ordner")));
    // No message is open now and whileShown is empty, so this adds exactly one text: two become
    // three.
    data.dbGetAllAccounts(read, {});
    EXPECT_EQ(prompter.told.size(), 3);
}

// The kinds the databases' own codes tell, and the words each gives the staff: never the statement or the driver's.
TEST(StaffMessage, EachDatabaseCodeIsToldByItsKind)
{
    // Codes of both backends share the table. 2067 and 23505, for example, must lead to the same
    // words although they come from different databases.
    const struct {
        QString code;
        QString shown;
    } cases[] = {
        {"2067", "Die Änderung widerspricht den gespeicherten Daten (ein Eintrag gibt es schon, oder er wird noch "
                 "gebraucht); es wurde nichts gespeichert."},
        {"23505", "Die Änderung widerspricht den gespeicherten Daten (ein Eintrag gibt es schon, oder er wird noch "
                  "gebraucht); es wurde nichts gespeichert."},
        {"8", "Die Datenbank nimmt keine Änderungen an (sie ist schreibgeschützt, oder es fehlen die Rechte); es wurde "
              "nichts gespeichert."},
        {"25006", "Die Datenbank nimmt keine Änderungen an (sie ist schreibgeschützt, oder es fehlen die Rechte); es "
                  "wurde nichts gespeichert."},
        {"13", "Der Datenträger der Datenbank ist voll; es wurde nichts gespeichert."},
        {"53100", "Der Datenträger der Datenbank ist voll; es wurde nichts gespeichert."},
        {"10", "Die Datenbankdatei /cafe/x.db kann nicht gelesen oder geschrieben werden (ihr Datenträger)."},
        {"5", "Die Datenbank ist gerade von einem anderen Programm belegt; es wurde nichts gespeichert. Bitte später "
              "erneut versuchen."},
        {"40P01", "Die Datenbank ist gerade von einem anderen Programm belegt; es wurde nichts gespeichert. Bitte "
                  "später erneut versuchen."},
        {"57P01", "Die Verbindung zur Datenbank ist abgebrochen; bitte erneut versuchen."},
        {"57014", "Der Datenbankserver antwortet nicht; bitte später erneut versuchen."},
        {"42703", "Die Datenbank hat einen Fehler gemeldet; die Aktion wurde nicht ausgeführt. Einzelheiten stehen im "
                  "Protokoll des Programms."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // The invented driver text holds a statement on purpose, so a leak would show. Just the
        // row with code 10 gets a path, which its expected message repeats.
        const DbError error(DbError::StatementFailed,
            QStringLiteral("The driver's words (statement: UPDATE Tbl_Accounts SET AccountAmount = ?)"), c.code,
            failureKindOfCode(c.code, FailureKind::DatabaseFault),
            c.code == QLatin1String("10") ? QStringLiteral("/cafe/x.db") : QString());
        // Rebuilt from number, text, kind and detail, so the words must follow from these four;
        // the database code itself is not handed on.
        const QString shown = modDataAccess::shownText(EngineError(error.number(), error.text(), error.kind(),
            error.detail()));
        EXPECT_EQ(shown.toStdString(), c.shown.toStdString());
        EXPECT_FALSE(shown.contains(QLatin1String("driver"))) << shown.toStdString();
    }
    // A text of the program's own stays as it is; a failure of unknown kind says in German that the action failed.
    EXPECT_EQ(modDataAccess::shownText(EngineError(240, QStringLiteral("Zahlung fehlgeschlagen"))),
        QStringLiteral("Zahlung fehlgeschlagen"));
    // An exception that is no EngineError gives the general sentence, and its own word "Overflow"
    // does not appear.
    EXPECT_EQ(modDataAccess::shownText(std::runtime_error("Overflow")),
        QStringLiteral("Ein Fehler ist aufgetreten; die Aktion wurde nicht ausgeführt. Einzelheiten stehen im "
                       "Protokoll des Programms."));
}

} // namespace
} // namespace cafe::admin
