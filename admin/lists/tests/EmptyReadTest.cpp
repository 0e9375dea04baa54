/*
 * Renders each list twice, first with two records and then with none, and checks that no row is on
 * show at the moment the empty message is asked. The cases share one function type, so a single
 * loop drives renderers that take a table, record strings or a screen as well. The prompter's hook
 * does the real measuring: it looks at the window from inside the render, since a check afterwards
 * could not tell whether the rows went before or after the message.
 */
#include "admin/lists/ApplicationsRenderer.h"
#include "admin/lists/ComputersRenderer.h"
#include "admin/lists/EmployeesRenderer.h"
#include "admin/lists/PhoneNumbersRenderer.h"
#include "admin/lists/ScreenSaverRenderer.h"
#include "admin/lists/UsersRenderer.h"
#include "admin/lists/tests/SalesTestSupport.h"

namespace cafe::admin::test {
namespace {

ResultTable twoUsers()
{
    ResultTable users(QStringList{QStringLiteral("ID"), QStringLiteral("LastName")});
    users.appendRow({1, QStringLiteral("Muster")});
    users.appendRow({2, QStringLiteral("Beispiel")});
    return users;
}

// The second record differs only in its first field, which is the ID in most lists and the last
// name in the log. The fields must not be empty, because second[0] is written.
QStringList twoOf(const QStringList& fields)
{
    QStringList second = fields;
    second[0] = QStringLiteral("2");
    return {record(fields), record(second)};
}

class EmptyReadTest : public SalesListTest {};

// A list read again that finds nothing never says so over rows it still shows: it is closed first.
TEST_F(EmptyReadTest, AListThatFindsNothingNoLongerShowsRowsWhenItSaysSo)
{
    // The screen is in the signature for the payments list; the other cases ignore it.
    struct Case {
        const char* formName;
        const char* emptyText;
        std::function<void(RenderServices&, FakeScreen&, bool empty)> render;
    };
    // The rows the list window shows as each message comes.
    QString formName;
    QList<int> rowsWhenTold;
    // The hook holds formName and rowsWhenTold by reference, so the loop must set the one and
    // clear the other before it renders. A window that is no longer loaded counts as 0 rows.
    prompter.onAsked = [&](const cafe::test::ScriptedPrompter::Asked&) {
        const ListWindow* shown = windows.find(formName);
        rowsWhenTold << (shown ? shown->list().rowCount() : 0);
    };
    // Makes a case from a function that returns records and a renderer that takes them. Both are
    // captured by value because the result lives on in the case table. The row lambdas capture
    // nothing, which is what lets them convert to the plain function pointer.
    const auto records = [](QStringList (*rows)(), auto render) {
        return [rows, render](RenderServices& s, FakeScreen&, bool empty) { render(empty ? QStringList() : rows(), s); };
    };
    const QList<Case> cases{
        {"frmUsers", "Keine Users zum anzeigen.",
            [](RenderServices& s, FakeScreen&, bool empty) {
                // The empty table still has a column: it stands for a query without rows, not for
                // a missing result.
                ResultTable users = empty ? ResultTable(QStringList{QStringLiteral("ID")}) : twoUsers();
                renderUsers(users, s);
            }},
        {"frmEmployees", "Keine Mitarbeiter zum anzeigen.",
            records([] { return twoOf({"1", "Muster", "Max", "03.02.1970", "m", "Weg 1", "10115", "Berlin", "DE",
                             "030", "0171", "m@cafe.de", "", "", "4"}); },
                renderEmployees)},
        {"frmEmployeeLog", "Kein Mitarbeiter Log zum anzeigen.",
            records([] { return twoOf({"Muster", "Max", "13.05.2004 08:00:00", "13.05.2004 16:00:00"}); },
                renderEmployeeLog)},
        {"frmStockItems", "Keine Waren zum anzeigen.",
            records([] { return twoOf({"1", "Cola", "1,5", "Dose", "10", "13.05.2004"}); }, renderStockItems)},
        {"frmPayments", "Keine Zahlungen zum anzeigen.",
            [](RenderServices& s, FakeScreen& screen, bool empty) {
                renderPayments(empty ? QStringList()
                                     : twoOf({"1", "2", "9", "Kasse", "Anna", "5", "Bar", "13.05.2004 09:00:00", "True"}),
                    s, screen);
            }},
        {"frmComputers", "Keine Computer zum anzeigen.",
            records([] { return twoOf({"1", "PC01", "P3", "800 MHz", "256 MB", "20 GB", "True"}); }, renderComputers)},
        {"frmApplications", "Keine Applikationen zum anzeigen.",
            records([] { return twoOf({"1", "3", "Word", "C:\\winword.exe"}); }, renderApplications)},
        {"frmPhoneNumbers", "Keine Vorwahlen zum anzeigen.",
            records([] { return twoOf({"1", "0049", "0,1", "0", "Festnetz"}); }, renderPhoneNumbers)},
        {"frmScreenSaver", "Keine Screenssaver Seiten zum anzeigen.",
            records([] { return twoOf({"1", "http://cafe.de", "30", "120", "True"}); }, renderScreenSaverSites)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formName);
        formName = QString::fromUtf8(c.formName);
        rowsWhenTold.clear();
        c.render(services, screen, false);
        // Two rows must be there first, and without a message; otherwise the zero checked below
        // would prove nothing.
        ASSERT_EQ(windows.window(formName).list().rowCount(), 2);
        ASSERT_TRUE(rowsWhenTold.isEmpty());

        prompter.answer(Answer::Ok);
        c.render(services, screen, true);
        EXPECT_EQ(prompter.lastQuestion().text, QString::fromUtf8(c.emptyText));
        // One entry of 0 means that the message came exactly once and found no rows.
        EXPECT_EQ(rowsWhenTold, QList<int>{0});
        const ListWindow* left = windows.find(formName);
        // A closed window and an open but empty one are both accepted.
        EXPECT_TRUE(!left || left->list().rowCount() == 0);
        // Removes a window that may still be loaded, so that the next case starts without it.
        windows.unload(formName);
    }
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin::test
