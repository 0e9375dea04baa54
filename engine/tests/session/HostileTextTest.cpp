// Text a hostile customer or operator may type: what the engine refuses and what it keeps exactly.

#include "SessionFixture.h"

#include "common/RecordString.h"
#include "enginecore/SessionSupport.h"
#include "platform/EngineError.h"
#include "schema/Schema.h"

#include <functional>
#include <tuple>

namespace cafe::test {
namespace {

// Starts each test with an enabled PC1 and a cafe rate. The tests share two helpers: writes()
// lists the engine's calls that store a given text, and snapshot() turns the tables behind them
// into one string, so that "nothing was written" becomes a comparison of two strings.
class HostileTextTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        addComputer(QStringLiteral("PC1"));
        // Without a rate a login is refused with 250 before the password is looked at. The login
        // over a damaged name would then fail for that reason and prove nothing about the name.
        setRate(0.02, 0.05, 0.035);
    }

    // Every row of the tables that a create or update could touch, in one text.
    QString snapshot()
    {
        QStringList text;
        // A write to a table missing from this list goes unnoticed, so a new entry in writes()
        // needs its table here as well.
        for (const char* table : {"Tbl_Accounts", "Tbl_Users", "Tbl_Employees", "Tbl_Computer", "Tbl_PaymentForms",
                                  "Tbl_Stocks", "Tbl_IpCallLog"}) {
            // Sorted by the first column because SQL promises no row order otherwise, and two
            // snapshots of unchanged tables must come out equal.
            const ResultTable t = db().query(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
            for (int r = 0; r < t.rowCount(); ++r) {
                QStringList fields;
                for (int c = 0; c < t.columnCount(); ++c)
                    fields << t.value(r, c).toString();
                text << fields.join(QLatin1Char('|'));
            }
        }
        return text.join(QLatin1Char('\n'));
    }

    // Every write that takes the text in a stored field.
    std::vector<std::pair<const char*, std::function<void(const QString&)>>> writes(qint64 accountId, qint64 computerId)
    {
        // The captures differ for a reason: accountId and computerId are parameters that die when
        // writes() returns, so the lambdas that use them copy them with [=, this]. The lambdas
        // with [&] touch nothing local to writes(), just the fixture through this, which outlives
        // them.
        return {
            {"createAccountAs", [&](const QString& t) {
                 engine().createAccountAs(0, locator(), t, "1", "pw", "FLAT", 1.0, 0.05, 0, "", 0, true);
             }},
            {"updateAccountAs", [=, this](const QString& t) {
                 engine().updateAccountAs(0, locator(), int(accountId), t, "1", "", 1.0, "FLAT", 0.05, false, "", true,
                     true);
             }},
            {"changeAccountAs", [=, this](const QString& t) {
                 // Both field sets start alike with the stored name "victim" and differ in
                 // userName alone, so the hostile text is the single change handed in.
                 AccountFields opened;
                 opened.userName = QStringLiteral("victim");
                 AccountFields edited = opened;
                 edited.userName = t;
                 engine().changeAccountAs(0, locator(), int(accountId), opened, edited, "", 1.0, std::nullopt);
             }},
            {"createUserAs (last name)", [&](const QString& t) {
                 engine().createUserAs(0, locator(), "Eve", t, "", "", "", "", "", "", "", "", "", "");
             }},
            {"createEmployeeAs", [&](const QString& t) {
                 engine().createEmployeeAs(0, locator(), "Emp", t, "pw", "", "", "", "", "", "", "", "", "", "", 4);
             }},
            {"createComputerAs", [&](const QString& t) {
                 engine().createComputerAs(0, locator(), t, "", "", "", "", true);
             }},
            {"updateComputerAs", [=, this](const QString& t) {
                 engine().updateComputerAs(0, locator(), int(computerId), t, "", "", "", "", true);
             }},
            {"createPaymentFormAs", [&](const QString& t) {
                 engine().createPaymentFormAs(0, locator(), t, "d");
             }},
            {"createStockItemAs", [&](const QString& t) {
                 engine().createStockItemAs(0, locator(), "Tea", 1.0, t, 1, "");
             }},
        };
    }
};

// Runs nine writes against three texts, 27 pairs in all, and compares the tables before and after
// each. A refusal that comes after a first row was written would show as a changed snapshot.
TEST_P(HostileTextTest, RecordSeparatorAndNulAreRefusedWithFiveBeforeAnythingIsWritten)
{
    Account a;
    a.userName = QStringLiteral("victim");
    // The update and change calls need existing rows to work on, or a missing row could be the
    // cause of the error instead of the text.
    const qint64 accountId = addAccount(a);
    const qint64 computerId = addComputer(QStringLiteral("PC2"));
    const QString sep = RecordString::separator();
    // The first text is a forged record: split at the separator it gives "Evil", "Name" and an
    // account ID as three fields. The second hides a NUL inside the text. The third is a lone NUL,
    // a string of length one and so not an empty text.
    const QStringList hostile{
        QStringLiteral("Evil") + sep + QStringLiteral("Name") + sep + QString::number(accountId),
        QStringLiteral("ACCOUNT") + QChar(0) + QStringLiteral("x"),
        QString(QChar(0)),
    };
    for (const auto& [name, write] : writes(accountId, computerId)) {
        for (const QString& text : hostile) {
            const QString before = snapshot();
            QString message;
            // raisedBy gives the number of the error the call raised, or 0 when it raised none, so
            // an accepted text fails here too.
            EXPECT_EQ(raisedBy([&] { write(text); }, &message), engine::session::ERR_INVALID_ARGUMENT)
                << name << " " << text.size();
            // The wording tells this refusal from another one that carries the same number.
            EXPECT_TRUE(message.contains(QLatin1String("cannot be stored"))) << name << " " << message.toStdString();
            EXPECT_EQ(snapshot(), before) << name;
        }
    }

    // The call log answers every failure with a line on the error output instead: the whole line, the refused
    // characters shown as codes.
    for (const QString& text : hostile) {
        const QString before = snapshot();
        ::testing::internal::CaptureStderr();
        // "tail" follows the hostile characters, so a line that broke off at the NUL would lack
        // it, and the search for "tail, cost" below would fail.
        engine().WriteIpCallLog(locator(), "PC1", "10.0.0.1", text + QStringLiteral("tail"), "L", "F", "1", "0049",
            "02.03.2026 17:00:00", "02.03.2026 17:01:00", 60, 0, 0.01, 0.6, 0.6, 0.005, 0.3);
        const std::string line = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(line.find("tail, cost"), std::string::npos) << line;
        EXPECT_NE(line.find("error 5:"), std::string::npos) << line;
        // std::string may hold NULs and find looks through its full length, so a raw NUL anywhere
        // in the captured output is found.
        EXPECT_EQ(line.find('\0'), std::string::npos);
        // Tbl_IpCallLog is among the snapshot's tables, so this also shows that the failed call
        // left no row.
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_P(HostileTextTest, OtherAwkwardTextRoundTripsUnchanged)
{
    // Control characters such as tab, \x01 and \x03 are in the list because they must pass: the
    // refusal is for the separator and NUL, not for control characters at large. The text of
    // exactly textLength characters is the upper bound that the next test exceeds by one.
    const QStringList awkward{
        QStringLiteral("O'Brien \"the\" ; DROP TABLE Tbl_Accounts; --"),
        QString(cafe::engine::Schema::textLength, QLatin1Char('x')), // the longest a name column holds
        QString::fromUtf8("\xF0\x9F\x98\x80 emoji \xF0\x90\x8D\x88"), // outside the basic plane
        QString::fromUtf8("\xE2\x80\x8F\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\xE2\x80\x8E abc"), // right-to-left marks
        QStringLiteral("tab\tnew\nline\r\x01\x03"),
        QStringLiteral("back\\slash%_"),
    };
    for (const QString& text : awkward) {
        engine().createUserAs(0, locator(), "Keep", text, "", "", "", "", "", "", "", "", "", "");
        // MAX(ID) picks the row just inserted. It is read back with plain SQL, so the engine's own
        // reading cannot hide a change made while storing.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT LastName FROM Tbl_Users WHERE ID = (SELECT MAX(ID) FROM Tbl_Users)"))
                      .toString(),
            text);
        engine().createComputerAs(0, locator(), text, "", "", "", "", true);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT ComputerName FROM Tbl_Computer WHERE ID = "
                                             "(SELECT MAX(ID) FROM Tbl_Computer)"))
                      .toString(),
            text);
    }
}

TEST_P(HostileTextTest, TextLongerThanItsColumnOrNoNameAtAllIsRefusedBeforeAnythingIsWritten)
{
    const QString tooLong(cafe::engine::Schema::textLength + 1, QLatin1Char('x'));
    const qint64 before = db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Users")).toLongLong();
    // Three refusals: a first name one character too long, a city one character too long, and no
    // name at all, where the last name is a single space. The space shows that blank text does not
    // count as a name.
    for (const auto& [first, last, city] : {std::tuple{tooLong, QString("Berg"), QString()},
             std::tuple{QString("Anna"), QString("Berg"), tooLong}, std::tuple{QString(), QString(" "), QString()}}) {
        try {
            engine().createUserAs(0, locator(), first, last, "", "", "", city, "", "", "", "", "", "");
            // ADD_FAILURE does not end the test, so the remaining rows are still tried.
            ADD_FAILURE() << "stored " << first.size() << "/" << last.size() << "/" << city.size();
        } catch (const EngineError& error) {
            const int limit = cafe::engine::Schema::textLength;
            // The expected word follows from which field is too long: FirstName, then City, and
            // otherwise the message about the missing last name, "Nachnamen".
            EXPECT_TRUE(error.text().contains(first.size() > limit ? "FirstName" : city.size() > limit ? "City" : "Nachnamen"))
                << error.text().toStdString();
        }
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Users")).toLongLong(), before);
}

TEST_P(HostileTextTest, LoginWithHostileTextIsRefusedAndNeverShiftsTheRecord)
{
    Account a;
    a.userName = QStringLiteral("mallory");
    // The login record begins with the owner's names, so the account needs a real user whose last
    // name can be damaged below.
    a.userId = addUser(QStringLiteral("Mal"), QStringLiteral("Lory"));
    addAccount(a);
    const QString sep = RecordString::separator();
    EXPECT_EQ(raisedBy([&] { engine().UserLogin(locator(), "mallory" + sep + "1", "Secret1", "PC1"); }),
        engine::session::ERR_INVALID_ARGUMENT);
    EXPECT_EQ(raisedBy([&] { engine().UserLogin(locator(), QStringLiteral("mallory") + QChar(0), "Secret1", "PC1"); }),
        engine::session::ERR_INVALID_ARGUMENT);

    // A name that came in past the engine (an old row, another tool) makes the login fail rather than hand
    // the workstation a record whose third field is another account's ID.
    db().exec(QStringLiteral("UPDATE Tbl_Users SET LastName = ? WHERE ID = ?"),
        {QStringLiteral("Evil") + sep + QStringLiteral("Name") + sep + QStringLiteral("999"), a.userId});
    QString result;
    const int number = raisedBy([&] { result = engine().UserLogin(locator(), "mallory", "Secret1", "PC1"); });
    EXPECT_NE(number, 0);
    // The assignment inside the lambda is skipped when UserLogin raises, so an empty result means
    // that no record came back.
    EXPECT_TRUE(result.isEmpty());
    // Had the failed login set LoggedIn first, the customer's next try would be refused with 253.
    EXPECT_EQ(accountValue(1, QStringLiteral("LoggedIn")).toBool(), false);
}

TEST(RecordStringJoin, AFieldHoldingTheSeparatorRaises)
{
    // The separator stands at the end of the last field here, where it would merely add an empty
    // field, and is refused all the same. A record of one field below is held to the same rule.
    EXPECT_THROW(RecordString::join({QStringLiteral("a"), QStringLiteral("b") + RecordString::separator()}),
        std::invalid_argument);
    EXPECT_THROW(RecordString::fromValues({QVariant(QString(RecordString::separator()))}), std::invalid_argument);
}

TEST_P(HostileTextTest, BackslashIsAnOrdinaryCharacterInEverySearch)
{
    engine().createComputerAs(0, locator(), QStringLiteral("C:\\PC\\1"), "", "", "", "", true);
    engine().createComputerAs(0, locator(), QStringLiteral("C:PC1"), "", "", "", "", true);
    // Read as an escape, the backslash before P would vanish and the search would look for "C:PC",
    // missing "C:\PC\1". As an ordinary character it finds that name and leaves out "C:PC1".
    const QStringList found = engine().getComputersByComputerName(locator(), QStringLiteral("C:\\PC\\"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found.front().contains(QLatin1String("C:\\PC\\1")));
    // % and _ stay wildcards.
    EXPECT_EQ(engine().getComputersByComputerName(locator(), QStringLiteral("C:_PC")).size(), 1);
    // In the search above, _ takes exactly one character, so it stands for the backslash and
    // "C:PC1" does not match. Here % takes "\PC\" in one name and "PC" in the other, so both are
    // found, in lower case too.
    EXPECT_EQ(engine().getComputersByComputerName(locator(), QStringLiteral("c:%1")).size(), 2);

    engine().createAccountAs(0, locator(), QStringLiteral("a\\b"), "1", "pw", "FLAT", 1.0, 0.05, 0, "", 0, true);
    engine().createAccountAs(0, locator(), QStringLiteral("ab"), "1", "pw", "FLAT", 1.0, 0.05, 0, "", 0, true);
    // "ab" is the control: it would match too if the backslash were dropped from the search.
    EXPECT_EQ(engine().getAccountByUserName(locator(), QStringLiteral("A\\")).size(), 1);
    EXPECT_EQ(engine().getAccountByUserName(locator(), QStringLiteral("a\\b")).size(), 1);

    engine().createUserAs(0, locator(), "X\\Y", "Z\\", "", "", "", "", "", "", "", "", "", "");
    // Last name first, against the order in the method's name: the user was created as "X\Y" with
    // the last name "Z\". The employee search below takes its arguments the same way.
    EXPECT_EQ(engine().getUserByFirstAndLastName(locator(), QStringLiteral("Z\\"), QStringLiteral("x\\")).size(), 1);
    engine().createEmployeeAs(0, locator(), "E\\F", "G\\H", "pw", "", "", "", "", "", "", "", "", "", "", 4);
    EXPECT_EQ(engine().getEmployeesByFirstAndLastName(locator(), QStringLiteral("g\\"), QStringLiteral("E\\")).size(), 1);
    engine().createPhoneNumberAs(0, locator(), "00\\1", "0,1", "0,05", "Up\\Down");
    // Both parts match inside the stored text: "0\1" within "00\1" and "p\d" within "Up\Down",
    // regardless of letter case.
    EXPECT_EQ(engine().searchPhoneInfo(locator(), QStringLiteral("0\\1"), QStringLiteral("p\\d")).size(), 1);
}

CAFE_ENGINE_TEST_SUITE(HostileTextTest);

} // namespace
} // namespace cafe::test
