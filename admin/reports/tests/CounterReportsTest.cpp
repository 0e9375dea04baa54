/*
 * Prints reports from a small database and compares the lines of the resulting PDFs, together with
 * the message boxes that appear in their place on failure. A test sets the ids a report reads from
 * ModGlobal, calls a print operation, and the fake viewer records the report's name and
 * orientation and writes the PDF that is read back as text. ModGlobal is shared state: the SQLite
 * fixture sets the database path there before each test and clears it afterwards. The PostgreSQL
 * tests pass their database locator in directly, and they stop or pause a server to see what the
 * caller and the window notice.
 */
#include "admin/core/ModGlobal.h"
#include "admin/reports/CounterReports.h"
#include "admin/reports/tests/ReportFixture.h"
#include "schema/Schema.h"
#include "platform/report/FakeReportViewer.h"
#include "testsupport/PdfText.h"
#include "testsupport/PausedPgServer.h"
#include "testsupport/PgTestCluster.h"
#include "testsupport/ScriptedPrompter.h"
#include "testsupport/UiApplication.h"

#include <QTimer>

#include <functional>
#include <optional>

namespace cafe::admin::reports::test {
namespace {

using cafe::test::pdfLines;
using cafe::test::ScriptedPrompter;

// Limits go in as month/day/year, while the report header prints day.month.year. The period
// constant is the header line for exactly these two limits, so all three have to change together.
const QString start = QStringLiteral("12/24/2004 12:00:00");
const QString end = QStringLiteral("12/24/2004 23:59:59");
const QString period = QStringLiteral("Zeitraum: 24.12.2004 12:00:00 bis 24.12.2004 23:59:59");

// Lines as one text, so that a failure shows them readably.
std::string joined(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

// The reports on the fixture's SQLite file; every report shown is also written as <name>.pdf.
class CounterReportsTest : public ReportFixture {
protected:
    // The base SetUp runs before locator() is asked for the fixture's database. The reports object
    // gets no path of its own: it finds the database through ModGlobal, so this has to be set
    // before anything is printed.
    void SetUp() override
    {
        cafe::test::uiApplication();
        ReportFixture::SetUp();
        ASSERT_TRUE(pdfDir.isValid());
        ModGlobal::setDataBasePath(locator());
    }
    // ModGlobal outlives the test object. Without the clear, a payment, user or employee id set by
    // one test would still be there for the next, and the test with the id of zero relies on no
    // employee being chosen.
    void TearDown() override
    {
        ModGlobal::clear();
        ReportFixture::TearDown();
    }

    // The lines of the PDF of the report shown last, one text with line breaks for readable failures.
    std::string shownText() const { return joined(shownLines()); }
    // The viewer names the file after the report, so the path follows from the last name shown.
    // With nothing shown the list is empty and a comparison fails readably, where last() on an
    // empty list would be undefined.
    QStringList shownLines() const
    {
        if (viewer.shown.isEmpty())
            return {};
        return pdfLines(QDir(pdfDir.path()).filePath(viewer.shown.last().name + QStringLiteral(".pdf")));
    }
    // The next report is to fail: its message box is answered.
    void expectFailure() { prompter.answer(Answer::Ok); }
    // The ASSERT leaves only this helper, not the calling test. It guards lastQuestion(), which
    // needs a question to have been asked.
    void expectFailureMessage()
    {
        ASSERT_EQ(prompter.questions().size(), 1);
        const auto asked = prompter.lastQuestion();
        EXPECT_EQ(asked.text, CounterReports::failureText());
        EXPECT_EQ(asked.title, "Zorvane");
        EXPECT_EQ(asked.icon, Icon::Critical);
        EXPECT_EQ(asked.buttons, Buttons::Ok);
    }

    // The order of these members matters: the viewer is built with the directory's path, and the
    // reports with the viewer and the prompter. Destruction runs the other way round, so the
    // reports go first and the directory last.
    QTemporaryDir pdfDir;
    report::FakeReportViewer viewer{pdfDir.path()};
    ScriptedPrompter prompter;
    CounterReports reports{viewer, prompter};
};

// Other tests compare the box with failureText() itself and would follow a change of wording
// unnoticed. Here the text is spelled out, including the spaces before the line breaks and the CR
// LF pairs.
TEST_P(CounterReportsTest, TheFailureMessageIsWordForWord)
{
    EXPECT_EQ(CounterReports::failureText(),
              QString::fromUtf8("Ein Fehler ist während der Reporterstellung aufgetreten. \r\n\r\nDieser Fehler kann "
                                "zwei Ursachen haben: \r\n\r\n1) Der angeforderte Report hat kein Ergebnis geliefert."
                                "\r\n2) Microsoft Access ist nicht installiert."));
}

// The filter "pc" ignores case and matches from the start of the name: PC01 and PC-KASSE stay, XPC
// goes. PC03 fits by name but has no IP address, and such a call drops out even under an empty IP
// filter. The calls are added as 13:00, 15:00, 14:30 and 14:00, so printing 15:00 before 13:00
// shows a real sort. The totals cover the two printed rows: 2 × 0,50 € = 1,00 € and 2 × 0,25 € =
// 0,50 €.
TEST_P(CounterReportsTest, TheCallListShowsTheFilteredCallsNewestFirstWithTheirTotals)
{
    addCall("PC01", "10.0.0.1", at(24, 12, 2004, 13));
    addCall("PC-KASSE", "10.0.0.2", at(24, 12, 2004, 15));
    addCall("XPC", "10.0.0.3", at(24, 12, 2004, 14, 30));
    addCall("PC03", QVariant(), at(24, 12, 2004, 14));
    reports.printIpLogList(start, end, "pc", {}, {}, {});
    ASSERT_EQ(viewer.shown.size(), 1);
    EXPECT_TRUE(viewer.shown.last().landscape);
    EXPECT_EQ(shownText(), joined
              (QStringList{QString::fromUtf8("Anrufsprotokoll Report – Liste"), period,
                           "Filter: Computer Name \"pc\", IP Adresse \"\", BenutzerName \"\", Angerufene Nummer \"\"",
                           "Beginn Ende Computer Name IP Adresse BenutzerName Angerufene Nummer Dauer Kosten "
                           "Providerpreis Providerkosten",
                           QString::fromUtf8("24.12.2004 15:00:00 24.12.2004 15:02:05 PC-KASSE 10.0.0.2 hans 0301234567 "
                                             "0:02:05 0,50 € 0,002 0,25 €"),
                           QString::fromUtf8("24.12.2004 13:00:00 24.12.2004 13:02:05 PC01 10.0.0.1 hans 0301234567 "
                                             "0:02:05 0,50 € 0,002 0,25 €"),
                           QString::fromUtf8("Anzahl: 2 1,00 € 0,50 €"), "Seite 1 von 1"}));

    // The invoice picks the same two calls but leaves out the provider's price and cost, in the
    // rows as well as in the total. The viewer keeps what it has shown, hence the count of two.
    reports.printIpLogInvoice(start, end, "pc", {}, {}, {});
    ASSERT_EQ(viewer.shown.size(), 2);
    EXPECT_EQ(shownText(), joined
              (QStringList{QString::fromUtf8("Anrufsprotokoll Report – Rechnung"), period,
                           "Filter: Computer Name \"pc\", IP Adresse \"\", BenutzerName \"\", Angerufene Nummer \"\"",
                           "Beginn Ende Computer Name IP Adresse BenutzerName Angerufene Nummer Dauer Kosten",
                           QString::fromUtf8("24.12.2004 15:00:00 24.12.2004 15:02:05 PC-KASSE 10.0.0.2 hans 0301234567 "
                                             "0:02:05 0,50 €"),
                           QString::fromUtf8("24.12.2004 13:00:00 24.12.2004 13:02:05 PC01 10.0.0.1 hans 0301234567 "
                                             "0:02:05 0,50 €"),
                           QString::fromUtf8("Anzahl: 2 1,00 €"), "Seite 1 von 1"}));
}

// The quotes have to arrive as part of the text searched for. Were they read as SQL, the condition
// 'a'='a' would hold for the one call stored and the count would be 1. A filter that matches
// nothing is no failure: the report opens with zero totals and no message box.
TEST_P(CounterReportsTest, AnInjectedFilterGivesAnEmptyCallReportAndNoError)
{
    addCall("PC01", "10.0.0.1", at(24, 12, 2004, 13));
    reports.printIpLogList(start, end, "x' OR 'a'='a", {}, {}, {});
    ASSERT_EQ(viewer.shown.size(), 1);
    EXPECT_TRUE(prompter.questions().isEmpty());
    EXPECT_TRUE(shownLines().contains(QStringLiteral("Anzahl: 0 0,00 € 0,00 €")));
}

// Gesamt holds the 15,50 € in cash and not 35,50 €, because the 20,00 € paid from an account stand
// in a table of their own. The goods are counted in pieces: 1 Chips and 7 Cola make 8.
TEST_P(CounterReportsTest, TheTotalTurnoverCountsTheMoneyTakenInAndShowsAccountPaymentsApart)
{
    reports.printTotalTurnover(start, end);
    EXPECT_EQ(shownText(), joined
              (QStringList{"Gesamtumsatz", period, "Zahlungsart Betrag Erste Zahlung Letzte Zahlung",
                           QString::fromUtf8("Bar 15,50 € 24.12.2004 12:30:00 24.12.2004 13:00:00"),
                           QString::fromUtf8("Gesamt 15,50 €"), "Vom Account bezahlt (nicht im Gesamt enthalten)",
                           "Zahlungsart Betrag Erste Zahlung Letzte Zahlung",
                           QString::fromUtf8("ACCOUNT 20,00 € 24.12.2004 15:00:00 24.12.2004 15:00:00"),
                           "Verkaufte Waren", "Ware Menge", "Chips 1", "Cola 7", "Gesamt 8", "Seite 1 von 1"}));
}

// Midnight is the special case, since a date whose time is zero is easily printed as a bare date.
// Both ends must keep their time, 00:00:00 included.
TEST_P(CounterReportsTest, ThePeriodShowsTheTimeOfBothEndsAlsoAtMidnight)
{
    reports.printTotalTurnover(QStringLiteral("12/24/2004 00:00:00"), end);
    // value(1) gives an empty string when there is no second line, so a missing header fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(shownLines().value(1).toStdString(), "Zeitraum: 24.12.2004 00:00:00 bis 24.12.2004 23:59:59");
}

// The payment is chosen through ModGlobal, as the operation takes no argument. The total follows
// from the rows: 2 × 2,00 € for Cola plus 1,50 € for Chips is 5,50 €.
TEST_P(CounterReportsTest, TheOrderInvoiceNamesCustomerAndEmployeeApart)
{
    ModGlobal::setLastPaymentID(int(mixedPayment));
    reports.printOrderInvoiceByPayment();
    EXPECT_EQ(shownText(), joined
              (QStringList{"Rechnung", QStringLiteral("Zahlung: %1").arg(mixedPayment), "Datum: 24.12.2004 13:00:00",
                           "Kunde: Hans Huber", "Mitarbeiter: Erika Mustermann", "Ware Einzelpreis Menge Preis",
                           QString::fromUtf8("Cola 2,00 € 2 4,00 €"), QString::fromUtf8("Chips 1,50 € 1 1,50 €"),
                           QString::fromUtf8("Gesamt 5,50 €"), "Seite 1 von 1"}));
}

// The invoice lists an order's payments: of an order not paid yet it showed an empty "Rechnung" with "Gesamt 0,00 €".
// It tells why there is none instead.
TEST_P(CounterReportsTest, AnUnpaidOrderHasNoInvoiceAndIsToldSo)
{
    // The order is done and has a Cola line, so it is not empty. What it lacks is a payment, and
    // that alone has to bring up the message.
    const qint64 unpaid = insertRow("Tbl_Orders", {{"UserID", user}, {"ComputerID", computer},
                                                   {"EmployeeID", employee}, {"Done", true}, {"Payed", false}});
    insertRow("Tbl_OrderDetail", {{"OrderID", unpaid}, {"StockID", cola}, {"Quantity", 1}, {"Price", 1.8}});
    // The answer is scripted beforehand because the box is asked inside the print call, which
    // returns only once it is answered.
    prompter.answer(Answer::Ok);
    reports.printOrderInvoiceByOrder(int(unpaid));
    EXPECT_TRUE(viewer.shown.isEmpty());
    ASSERT_EQ(prompter.questions().size(), 1);
    EXPECT_EQ(prompter.lastQuestion().text, CounterReports::unpaidOrderText());
    // An unpaid order is a normal state and not a breakdown, hence the information icon and a text
    // of its own in place of the failure message.
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Information);
}

// A session counts once, in the hour of its login. 13:05 and 13:40 both fall under 13:00, the
// second although it has no end yet; the one from 16:00 to 17:00 adds nothing to 17:00. Hours
// without a login are left out, and 2 + 1 gives the day's 3.
TEST_P(CounterReportsTest, TheCafeLoadGroupsTheHoursByDay)
{
    addSession(at(24, 12, 2004, 13, 5), at(24, 12, 2004, 13, 30));
    addSession(at(24, 12, 2004, 13, 40), QVariant());
    addSession(at(24, 12, 2004, 16), at(24, 12, 2004, 17));
    reports.printCafeLoad(start, end);
    EXPECT_EQ(shownText(), joined (QStringList{"Cafe Auslastungs-Report", period, "Stunde Logins", "24.12.2004",
                                         "24.12.2004 13:00:00 2", "24.12.2004 16:00:00 1", "Summe des Tages 3",
                                         "Gesamt 3", "Seite 1 von 1"}));
}

// The first two checks make sure that the sheet was really filled in. Without them an empty report
// would pass the search for password text.
TEST_P(CounterReportsTest, TheCustomerSheetShowsNoPassword)
{
    ModGlobal::setCurrentUserID(int(user));
    reports.printSingleUserInformation();
    const QStringList lines = shownLines();
    EXPECT_TRUE(lines.contains(QString::fromUtf8("hans Flat 25,00 €"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Nachname Huber"));
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains("argon2") || line.contains("kennwort")) << line.toStdString();
}

// One row of the table below: an operation and what its report must look like.
struct Opened {
    const char* what;
    std::function<void(CounterReports&)> run;
    // Layout name, which the viewer records as the report's name and which also names the PDF.
    const char* report;
    const char* title;
    // Has to equal a whole line of the PDF, since contains() on a string list compares complete
    // entries and not parts of them.
    const char* line;
    bool landscape;
};

// One session and one call are added, which gives the counts of 1 in the table. Most turnover
// operations take just the period, so the employee, the customer and the computer have to be set
// in ModGlobal before the first case runs.
TEST_P(CounterReportsTest, EveryOperationOpensItsOwnLayoutOnOnePage)
{
    addSession(at(24, 12, 2004, 13), at(24, 12, 2004, 13, 30));
    addCall("PC01", "10.0.0.1", at(24, 12, 2004, 13));
    ModGlobal::setCurrentEmployeeID(int(employee));
    ModGlobal::setCurrentUserID(int(user));
    ModGlobal::setCurrentComputerID(int(computer));
    // The cases run in this order on the same reports object and the same ModGlobal. The order is
    // invoiced twice, by its payment and by its own id, and both ways must end at 5,50 €.
    const QList<Opened> cases{
        {"printIpLogList", [](CounterReports& r) { r.printIpLogList(start, end, {}, {}, {}, {}); }, "RPT_IpLogList",
         "Anrufsprotokoll Report – Liste", "Anzahl: 1 0,50 € 0,25 €", true},
        {"printIpLogInvoice", [](CounterReports& r) { r.printIpLogInvoice(start, end, {}, {}, {}, {}); },
         "RPT_IPLogInvoice", "Anrufsprotokoll Report – Rechnung", "Anzahl: 1 0,50 €", true},
        {"printTurnoverEmployeeDetailOrders",
         [](CounterReports& r) { r.printTurnoverEmployeeDetailOrders(start, end); },
         "RPT_TurnoverEmployee_Detail_Orders", "Umsatz für ausgewählten Mitarbeiter – Bestellungen, Detailliert",
         "Gesamt 15,50 €", true},
        {"printTurnoverUserDetailOrders", [](CounterReports& r) { r.printTurnoverUserDetailOrders(start, end); },
         "RPT_TurnoverUser_Detail_Orders", "Umsatz für ausgewählten User – Bestellungen, Detailliert",
         "Gesamt 15,50 €", true},
        {"printTurnoverEmployeeDetailAccounts",
         [](CounterReports& r) { r.printTurnoverEmployeeDetailAccounts(start, end); },
         "RPT_TurnoverEmployee_Detail_Accounts", "Umsatz für ausgewählten Mitarbeiter – Accounts, Detailliert",
         "Gesamt 20,00 €", true},
        {"printTurnoverEmployeeTotalOrders", [](CounterReports& r) { r.printTurnoverEmployeeTotalOrders(start, end); },
         "RPT_TurnoverEmployee_Total_Orders", "Umsatz für ausgewählten Mitarbeiter – Bestellungen, Nur Summen",
         "Gesamt 15,50 €", false},
        {"printTurnoverUserTotalOrders", [](CounterReports& r) { r.printTurnoverUserTotalOrders(start, end); },
         "RPT_TurnoverUser_Total_Orders", "Umsatz für ausgewählten User – Bestellungen, Nur Summen",
         "Gesamt 15,50 €", false},
        {"printTurnoverUserTotalAccounts", [](CounterReports& r) { r.printTurnoverUserTotalAccounts(start, end); },
         "RPT_TurnoverUser_Total_Accounts", "Umsatz für ausgewählten User – Accounts, Nur Summen",
         "Gesamt 20,00 €", false},
        {"printTotalTurnOverUser", [](CounterReports& r) { r.printTotalTurnOverUser(start, end); },
         "RPT_TotalTurnOverUser", "Umsatz für ausgewählten User – Accounts und Bestellungen", "Gesamt 15,50 €",
         false},
        {"printTotalTurnOverEmployee", [](CounterReports& r) { r.printTotalTurnOverEmployee(start, end); },
         "RPT_TotalTurnOverEmployee", "Umsatz für ausgewählten Mitarbeiter – Accounts und Bestellungen",
         "Gesamt 15,50 €", false},
        {"printTurnoverEmployeeTotalAccounts",
         [](CounterReports& r) { r.printTurnoverEmployeeTotalAccounts(start, end); },
         "RPT_TurnoverEmployee_Total_Accounts", "Umsatz für ausgewählten Mitarbeiter – Accounts, Nur Summen",
         "Gesamt 20,00 €", false},
        {"printTotalTurnover", [](CounterReports& r) { r.printTotalTurnover(start, end); }, "RPT_TotalTurnover",
         "Gesamtumsatz", "Gesamt 15,50 €", false},
        {"printComputerLog", [](CounterReports& r) { r.printComputerLog(start, end); }, "RPT_ComputerLog",
         "Computer Log Report", "Sitzungen: 1", false},
        {"printComputerLogByUser", [](CounterReports& r) { r.printComputerLogByUser(start, end); },
         "RPT_ComputerLog_By_User", "Computer Log Report für User", "Sitzungen: 1", false},
        {"printCafeLoad", [](CounterReports& r) { r.printCafeLoad(start, end); }, "RPT_Cafe_Load",
         "Cafe Auslastungs-Report", "Gesamt 1", false},
        {"printSingleUserInformation", [](CounterReports& r) { r.printSingleUserInformation(); },
         "RPT_SingleUserInformation", "User Information", "hans Flat 25,00 €", false},
        {"printAllUsers", [](CounterReports& r) { r.printAllUsers(); }, "RPT_AllUsers", "Information für alle User",
         "Anzahl: 1", true},
        {"printOrderInvoiceByPayment",
         [this](CounterReports& r) {
             // Set right before the call because the account invoice further down uses the same
             // last payment id for another payment. This keeps the case independent of its place
             // in the table.
             ModGlobal::setLastPaymentID(int(mixedPayment));
             r.printOrderInvoiceByPayment();
         },
         "RPT_OrderInvoice", "Rechnung", "Gesamt 5,50 €", false},
        {"printOrderInvoiceByOrder",
         [this](CounterReports& r) { r.printOrderInvoiceByOrder(int(orderOfThree)); },
         "RPT_OrderInvoice", "Rechnung", "Gesamt 5,50 €", false},
        {"printWareHouse", [](CounterReports& r) { r.printWareHouse(); }, "RPT_WareHouse", "Lagerbestand",
         "Anzahl: 2", false},
        {"printAccountInvoice",
         [this](CounterReports& r) {
             // Replaces the order's payment, which the earlier invoice case left in ModGlobal.
             ModGlobal::setLastPaymentID(int(accountPayment));
             r.printAccountInvoice();
         },
         "RPT_AccountInvoice", "Rechnung", "Gesamt 20,00 €", false},
    };
    for (const Opened& c : cases) {
        SCOPED_TRACE(c.what);
        // The viewer collects over all cases, so the check is for exactly one more report than
        // before. An operation that opened none would otherwise be judged by its predecessor's
        // report.
        const qsizetype before = viewer.shown.size();
        c.run(reports);
        ASSERT_EQ(viewer.shown.size(), before + 1);
        EXPECT_EQ(viewer.shown.last().name, c.report);
        EXPECT_EQ(viewer.shown.last().landscape, c.landscape);
        const QStringList lines = shownLines();
        // Guards first() and last() below. As an ASSERT it ends the whole test, so the cases after
        // a missing PDF do not run.
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first().toStdString(), c.title);
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.line))) << joined(lines);
        EXPECT_EQ(lines.last(), "Seite 1 von 1");
        for (const QString& line : lines)
            EXPECT_FALSE(line.contains("argon2")) << line.toStdString();
    }
    // Looks back over all cases: a failure box in any of them would have left a question here.
    EXPECT_TRUE(prompter.questions().isEmpty());
}

// Zero stands for nothing chosen and matches no row, which is no error. The invoice loses its
// lines for payment, date, customer and employee but keeps the column heads and a total of 0,00 €.
TEST_P(CounterReportsTest, AnIdOfZeroOpensAnEmptyReportWithZeroTotals)
{
    ModGlobal::setLastPaymentID(0);
    reports.printOrderInvoiceByPayment();
    EXPECT_TRUE(prompter.questions().isEmpty());
    EXPECT_EQ(shownText(), joined (QStringList{"Rechnung", "Ware Einzelpreis Menge Preis", QString::fromUtf8("Gesamt 0,00 €"),
                                         "Seite 1 von 1"}));
    // No employee was set in this test, so this report runs without one as well. The period still
    // prints, because it comes from the arguments and not from the data.
    reports.printTotalTurnOverEmployee(start, end);
    EXPECT_EQ(shownText(), joined (QStringList{QString::fromUtf8("Umsatz für ausgewählten Mitarbeiter – Accounts und Bestellungen"),
                                         period, "Zahlungsart Betrag Erste Zahlung Letzte Zahlung",
                                         QString::fromUtf8("Gesamt 0,00 €"), "Verkaufte Waren", "Ware Menge",
                                         "Gesamt 0", "Seite 1 von 1"}));
}

TEST_P(CounterReportsTest, AMissingLayoutShowsTheFailureMessageAndReturns)
{
    // The layout is taken out of a local catalogue, and a second reports object is built on it. It
    // shares the fixture's viewer and prompter, so the usual checks still apply.
    LayoutCatalogue layouts = standardLayouts();
    layouts.remove(QStringLiteral("RPT_WareHouse"));
    CounterReports withoutStock(viewer, prompter, layouts);
    expectFailure();
    withoutStock.printWareHouse();
    expectFailureMessage();
    EXPECT_TRUE(viewer.shown.isEmpty());
}

// The limit is a valid date, but written the way people type it in German and not as
// month/day/year. The print operation does not convert it; that is the dialogs' part.
TEST_P(CounterReportsTest, ALimitNotInTheReportFormShowsTheFailureMessage)
{
    expectFailure();
    reports.printTotalTurnover(QStringLiteral("24.12.2004 12:00:00"), end);
    expectFailureMessage();
    EXPECT_TRUE(viewer.shown.isEmpty());
}

TEST_P(CounterReportsTest, AViewerThatCannotOpenShowsTheFailureMessage)
{
    // Arms the viewer for the next report, so it has to come before the print call. Layout and
    // data are fine here, which leaves opening the preview as the step that fails.
    viewer.failNext();
    expectFailure();
    reports.printWareHouse();
    expectFailureMessage();
}

// SQLite by default creates a file that it is asked to open and cannot find. The check at the end
// makes sure that a wrong path leaves no new empty database behind.
TEST_P(CounterReportsTest, AMissingDatabaseFileShowsTheFailureMessageAndMakesNoFile)
{
    const QString missing = QDir(pdfDir.path()).filePath(QStringLiteral("none.db"));
    // The reports object already exists at this point, so the path must be read when printing and
    // not when the object is built.
    ModGlobal::setDataBasePath(missing);
    expectFailure();
    reports.printAllUsers();
    expectFailureMessage();
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// Each TEST_P above runs once for every value listed here, with the backend's name as part of the
// test name. Without this line none of them would run.
INSTANTIATE_TEST_SUITE_P(SQLite, CounterReportsTest, ::testing::Values(Database::Backend::SQLite),
                         cafe::test::backendName);

// The reports on a cluster of the test's own, which a test may stop and start.
class CounterReportsOnPostgreSQL : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so the bodies may use the optional
    // reports without checking it. The lambda holds the locator by value because it is called long
    // after this function has returned.
    void SetUp() override
    {
        cafe::test::uiApplication();
        if (!cluster().ownCluster())
            GTEST_SKIP() << "needs a cluster of its own to stop";
        const QString locator = cluster().createDatabase();
        engine::Schema::createCafeDatabase(locator, 1, QStringLiteral("Testcafe"));
        reports.emplace(viewer, prompter, standardLayouts(), [locator] { return locator; });
    }

    // One instance serves all tests, so a test that stops or pauses the server has to bring it
    // back before it ends.
    static cafe::test::PgTestCluster& cluster() { return cafe::test::PgTestCluster::instance(); }

    report::FakeReportViewer viewer;
    ScriptedPrompter prompter;
    // Filled in SetUp, because the locator is known only once the database has been created.
    // Declared last, it is destroyed before the viewer and the prompter it works with.
    std::optional<CounterReports> reports;
};

TEST_F(CounterReportsOnPostgreSQL, AStoppedServerShowsTheFailureMessageAndNothingReachesTheCaller)
{
    // A first report that succeeds shows that database and layout are in order, so the failure
    // below can come only from the stopped server.
    reports->printTotalTurnover(start, end);
    ASSERT_EQ(viewer.shown.size(), 1);
    EXPECT_TRUE(prompter.questions().isEmpty());

    cluster().stopImmediately();
    prompter.answer(Answer::Ok);
    // An EXPECT and not an ASSERT, since a thrown exception must not end the test before the
    // server is started again in the next line.
    EXPECT_NO_THROW(reports->printTotalTurnover(start, end));
    cluster().start();
    // Still the one report from before the stop: the failed one opened no preview.
    EXPECT_EQ(viewer.shown.size(), 1);
    ASSERT_EQ(prompter.questions().size(), 1);
    EXPECT_EQ(prompter.lastQuestion().text, CounterReports::failureText());
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
}

// The report's read waits for its server beside the window: the window's timers turn meanwhile, and the preview comes
// once the server answers.
TEST_F(CounterReportsOnPostgreSQL, TheWindowTurnsWhileTheReportWaitsForItsServer)
{
    // Tells two cases apart: no value means that the timer never fired, 0 that it fired before any
    // preview was shown.
    std::optional<qsizetype> shownWhenTurned;
    {
        // The answer wait outlasts the test: only the server's return lets the read come back.
        cafe::test::PausedPgServer paused(cluster(), std::chrono::seconds(300), std::chrono::seconds(120));
        // Goes with the scope: a window that never turned must not find the server gone later.
        QTimer turn;
        turn.setSingleShot(true);
        // Runs on the window's thread in the middle of the print call. Captures by reference are
        // fine, as the timer is destroyed at the end of the scope, before the paused server and
        // the outer variables.
        QObject::connect(&turn, &QTimer::timeout, [&] {
            shownWhenTurned = viewer.shown.size();
            paused.resume();
        });
        // An interval of 0 fires as soon as an event loop turns. None turns in this test until the
        // print call waits, so the handler can run only from within that wait.
        turn.start(0);
        reports->printTotalTurnover(start, end);
    }
    ASSERT_TRUE(shownWhenTurned.has_value());
    // The preview was not there yet when the timer fired, so the report really was waiting. The
    // count of 1 below shows that it came after the server resumed.
    EXPECT_EQ(*shownWhenTurned, 0);
    EXPECT_EQ(viewer.shown.size(), 1);
    EXPECT_TRUE(prompter.questions().isEmpty());
}

} // namespace
} // namespace cafe::admin::reports::test
