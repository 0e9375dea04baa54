/*
 * Renders small account tables into the frmAccounts window and checks what the list, caption,
 * progress and prompter hold afterwards; single cells and the column width rule are also tested
 * directly. Rows come from account(), whose values follow the order of accountColumns(). A test
 * opens the window with its view text first, because the caption is built on that text.
 * renderAccounts empties the table it is given, so each render gets a fresh one.
 */
#include "PeopleFixture.h"

#include "admin/lists/AccountsRenderer.h"

#include <QAbstractItemModelTester>

#include <optional>

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

QStringList accountColumns()
{
    // Every column of Tbl_Accounts the view carries, in a different order than the list shows them.
    return {QStringLiteral("ID"), QStringLiteral("UserID"), QStringLiteral("UserName"), QStringLiteral("PassWord"),
        QStringLiteral("AccountType"), QStringLiteral("AccountAmount"), QStringLiteral("CurrentRate"),
        QStringLiteral("LoggedIn"), QStringLiteral("LastLogin"), QStringLiteral("DateExpiring"),
        QStringLiteral("LastComputer"), QStringLiteral("AllowPhoneCalls"), QStringLiteral("displayname")};
}

// The values stand in the order of accountColumns(), and tests overwrite them by position: 4 is
// the account type, 7 logged in, 8 the last login, 10 the last computer. A new column must go into
// both functions at the same place. The defaults give a round time left: 12.5 / 0.05 = 250
// minutes, or 04:10:00.
QVariantList account(int id, double amount = 12.5, QVariant rate = 0.05, QVariant expiring = QVariant(),
    bool phone = true)
{
    return {id, 3, QStringLiteral("user%1").arg(id), QString(), QStringLiteral("FLAT"), amount, rate, false,
        QDateTime(QDate(2004, 5, 1), QTime(18, 30)), expiring, QStringLiteral("PC01"), phone,
        QStringLiteral("Muster Max")};
}

ResultTable accounts(int n)
{
    ResultTable t(accountColumns());
    for (int i = 1; i <= n; ++i)
        t.appendRow(account(i));
    return t;
}

class AccountsRendererTest : public test::PeopleFixture {
protected:
    ListWindow& accountsWindow(const QString& viewText = QStringLiteral("Alle Accounts"))
    {
        return openWindow(QStringLiteral("frmAccounts"), viewText);
    }
};

TEST_F(AccountsRendererTest, FillsTheListCaptionStatusAndMessage)
{
    ListWindow& w = accountsWindow();
    QAbstractItemModelTester tester(&w.list(), QAbstractItemModelTester::FailureReportingMode::Warning);
    ResultTable rs = accounts(4);
    renderAccounts(rs, services);

    // The renderer takes the rows out of the caller's table, so the table cannot be rendered a
    // second time.
    EXPECT_TRUE(rs.isEmpty());
    EXPECT_EQ(w.caption(), QStringLiteral("Alle Accounts [4] Letzte Aktualisierung [13.05.2004 09:15:00]"));
    EXPECT_EQ(w.lblMessage(), w.caption() + QStringLiteral(" Doppelklicken Sie einen Eintrag um diesen zu bearbeiten."));
    EXPECT_EQ(panels.panelText(3), QStringLiteral("Sie sehen jetzt Accounts ihres Cafes. Doppelklicken sie einen "
                                                  "Eintrag um diesen zu bearbeiten."));
    EXPECT_TRUE(w.isShown());
    EXPECT_FALSE(w.isDisplayBlocked());
    EXPECT_FALSE(progress.isVisible());
    EXPECT_FALSE(progress.isBusy());
    EXPECT_EQ(w.getContext(), QStringLiteral("Alle Accounts"));
    ASSERT_EQ(w.list().rowCount(), 4);
    // Thirteen source columns become eleven: password, rate and login state have no column of
    // their own, and the time left is computed.
    ASSERT_EQ(w.list().columnCount(), 11);
    EXPECT_EQ(w.list().columns().at(2).title, QStringLiteral("Name"));
    EXPECT_EQ(w.list().columns().at(0).widthTwips, 0);
    EXPECT_EQ(w.list().currentRow(), -1);

    QStringList row;
    for (int c = 0; c < 11; ++c)
        row << w.list().cell(0, c).text;
    // Cell 8 has no text because the phone permission is shown as a picture, and cell 10 is blank
    // because this account has no expiry.
    EXPECT_EQ(row, (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("Muster Max"),
                       QStringLiteral("user1"), QStringLiteral("PC01"), QStringLiteral("FLAT"),
                       QStringLiteral("12,50 €"), QStringLiteral("04:10:00"), QString(),
                       QStringLiteral("01.05.2004 18:30:00"), QString()}));
    prompter.expectEmpty();
}

TEST_F(AccountsRendererTest, ComputedCells)
{
    struct Case {
        const char* what;
        QVariantList row;
        int column;
        QString text;
        int icon;
    };
    const QDateTime expiry(QDate(2004, 5, 13), QTime(0, 0));
    // The time left is amount / rate in minutes. A rate of 0 gives "N/A" instead of a division, a
    // missing rate gives a blank cell, and a negative amount counts as no time. An expiry stored
    // as midnight of 13.05. is shown as 12.05., the day before. As a double, 2.675 lies just below
    // that value, so "2,68" shows that the rounding does not simply cut along the binary value.
    const std::vector<Case> cases{
        {"time left", account(1, 12.5, 0.05), 7, QStringLiteral("04:10:00"), -1},
        {"rate 0", account(1, 12.5, 0.0), 7, QStringLiteral("N/A"), -1},
        {"negative amount", account(1, -3.0, 0.05), 7, QStringLiteral("00:00:00"), -1},
        {"no rate", account(1, 12.5, QVariant()), 7, QString(), -1},
        {"expiry one day earlier", account(1, 12.5, 0.05, expiry), 10, QStringLiteral("12.05.2004"), -1},
        {"no expiry", account(1), 10, QString(), -1},
        {"calls allowed", account(1, 1, 0.05, {}, true), 8, QString(), 0},
        {"calls not allowed", account(1, 1, 0.05, {}, false), 8, QString(), 1},
        {"amount rounds to two decimals", account(1, 2.675, 0.05), 6, QStringLiteral("2,68 €"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResultTable t(accountColumns());
        t.appendRow(c.row);
        const Cell cell = accountsCell(t, 0, c.column);
        EXPECT_EQ(cell.text, c.text);
        // An icon of -1 means a cell without a picture; 0 and 1 are the pictures for calls allowed
        // and not allowed.
        EXPECT_EQ(cell.icon, c.icon);
    }
    // An account never logged in: empty "PC" and "Letzter Login", the rest written.
    ResultTable t(accountColumns());
    QVariantList fresh = account(9);
    // Positions 8 and 10 are LastLogin and LastComputer in the source table; the list shows them
    // in columns 9 and 4.
    fresh[8] = QVariant();
    fresh[10] = QVariant();
    t.appendRow(fresh);
    EXPECT_EQ(accountsCell(t, 0, 4).text, QString());
    EXPECT_EQ(accountsCell(t, 0, 9).text, QString());
    EXPECT_EQ(accountsCell(t, 0, 3).text, QStringLiteral("user9"));
}

// The workstation bills a DYNAMIC account at the cafe's rate of its login, which the account holds while logged in.
TEST_F(AccountsRendererTest, ADynamicAccountsTimeIsWhatItsBalanceBuysAtTheCafeRate)
{
    struct Case {
        const char* what;
        const char* type;
        QVariant ownRate;
        std::optional<double> cafeRate;
        QString time;
        bool loggedIn = false;
    };
    // With a balance of 12.5, a rate of 0.05 buys 250 minutes, 0.1 buys 125 (02:05:00) and 0.04
    // buys 312.5 (05:12:30). A logged-in DYNAMIC account uses the rate it holds, but falls back to
    // the cafe's when that rate is 0. A FLAT account ignores the cafe's rate in both states, and
    // the type is compared without regard to case.
    const std::vector<Case> cases{
        {"dynamic at the cafe rate", "DYNAMIC", 0.0, 0.05, QStringLiteral("04:10:00")},
        {"dynamic in other letters", "Dynamic", 0.0, 0.05, QStringLiteral("04:10:00")},
        {"flat at its own rate", "FLAT", 0.1, 0.05, QStringLiteral("02:05:00")},
        {"cafe rate 0", "DYNAMIC", 0.0, 0.0, QStringLiteral("N/A")},
        {"cafe rate unread", "DYNAMIC", 0.0, std::nullopt, QStringLiteral("N/A")},
        {"dynamic online at its login's rate", "DYNAMIC", 0.04, 0.05, QStringLiteral("05:12:30"), true},
        {"dynamic online holding no rate", "DYNAMIC", 0.0, 0.05, QStringLiteral("04:10:00"), true},
        {"flat online at its own rate", "FLAT", 0.1, 0.05, QStringLiteral("02:05:00"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rate must be in place before the render, which gets it through services.
        services.cafeRate = [&c] { return c.cafeRate; };
        ListWindow& w = accountsWindow();
        ResultTable rs(accountColumns());
        QVariantList row = account(1, 12.5, c.ownRate);
        row[4] = QString::fromLatin1(c.type);
        row[7] = c.loggedIn;
        rs.appendRow(row);
        renderAccounts(rs, services);
        EXPECT_EQ(w.list().cell(0, 7).text, c.time);
    }
    prompter.expectEmpty();
}

TEST_F(AccountsRendererTest, ProgressStepsComeAfterRow101AndThenEvery201Rows)
{
    struct Case {
        int rows;
        std::vector<int> steps; // progress values at the event runs after the first one
    };
    // The steps fall on rows 101, 302 and 503. The next would be 704, so 600 rows give three steps
    // and 100 rows give none.
    for (const Case& c : {Case{100, {}}, Case{101, {101}}, Case{150, {101}}, Case{600, {101, 302, 503}}}) {
        SCOPED_TRACE(c.rows);
        accountsWindow();
        progressAtEvents.clear();
        ResultTable rs = accounts(c.rows);
        renderAccounts(rs, services);
        // This must hold before begin() + 1 is formed below. The first event run comes before the
        // row steps and is left out of the comparison.
        ASSERT_FALSE(progressAtEvents.empty());
        EXPECT_EQ(std::vector<int>(progressAtEvents.begin() + 1, progressAtEvents.end()), c.steps);
        EXPECT_EQ(progress.maximum(), c.rows + 1);
        EXPECT_EQ(progress.minimum(), 1);
        EXPECT_EQ(windows.window(QStringLiteral("frmAccounts")).list().rowCount(), c.rows);
    }
    // The label is written with a step, not with each row: after 600 rows it still names row 503,
    // the last step.
    EXPECT_EQ(progress.lblRender(), QStringLiteral("Anzeige: user503"));
}

TEST_F(AccountsRendererTest, CancelKeepsTheRowsWrittenAndTheFullCount)
{
    ListWindow& w = accountsWindow();
    // The cancel is pressed from the first event run on, yet it takes effect only at the first row
    // step, after row 101.
    onEvents = [this] { progress.cmdCancel_Click(); };
    ResultTable rs = accounts(5000);
    renderAccounts(rs, services);
    // The list holds just the rows reached, while the caption below still counts all 5000 records.
    EXPECT_EQ(w.list().rowCount(), 101);
    EXPECT_TRUE(w.caption().startsWith(QStringLiteral("Alle Accounts [5000] Letzte Aktualisierung [")));
    EXPECT_TRUE(w.isShown());
    EXPECT_FALSE(progress.isBusy());
    // The cancel is cleared at the end; left set, it would carry over into the next render.
    EXPECT_FALSE(progress.getCancel());
}

TEST_F(AccountsRendererTest, RenderingTwiceGivesOneCountAndNoDoubleRows)
{
    ListWindow& w = accountsWindow();
    ResultTable first = accounts(3);
    renderAccounts(first, services);
    // Opening the window again puts the plain view text back, so the second render must not append
    // to a caption that already has its count.
    accountsWindow();
    ResultTable second = accounts(3);
    renderAccounts(second, services);
    EXPECT_EQ(w.list().rowCount(), 3);
    EXPECT_EQ(w.caption(), QStringLiteral("Alle Accounts [3] Letzte Aktualisierung [13.05.2004 09:15:00]"));
}

TEST_F(AccountsRendererTest, AnEmptyViewClosesAnOpenWindow)
{
    accountsWindow();
    ResultTable rs = accounts(2);
    renderAccounts(rs, services);
    ASSERT_TRUE(windows.isLoaded(QStringLiteral("frmAccounts")));

    accountsWindow(QStringLiteral("Freie Accounts"));
    ResultTable empty(accountColumns());
    // The answer is queued before the render because the message is asked inside it.
    prompter.answer(Answer::Ok);
    renderAccounts(empty, services);
    EXPECT_FALSE(windows.isLoaded(QStringLiteral("frmAccounts")));
    ASSERT_EQ(prompter.questions().size(), 1);
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Keine Accounts zum anzeigen."));
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Information);
    EXPECT_FALSE(progress.isBusy());
}

TEST_F(AccountsRendererTest, ClosingTheWindowWhileItIsFilledIsHarmless)
{
    accountsWindow();
    int runs = 0;
    // The first run comes before any row step, the second after row 101, so the window disappears
    // with 899 rows still to write. That runs stays at 2 shows that the fill stops there and does
    // not go on to the step at row 302.
    onEvents = [&] {
        if (++runs == 2)
            windows.unload(QStringLiteral("frmAccounts"));
    };
    ResultTable rs = accounts(1000);
    renderAccounts(rs, services);
    EXPECT_FALSE(windows.isLoaded(QStringLiteral("frmAccounts")));
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(progress.isBusy());
    EXPECT_FALSE(progress.isVisible());
}

TEST(GridLayout, ColumnZeroHiddenAndTheRestShareTheWidthRoundedHalfToEven)
{
    // The first argument is the grid's width, the second its column count including the hidden
    // one: 9000 / (4 - 1) = 3000. With the hidden column alone there is nothing to share, and the
    // result is 0 rather than a division by zero.
    EXPECT_EQ(gridColumnWidth(9000, 4), 3000);
    EXPECT_EQ(gridColumnWidth(5, 3), 2);  // 2.5 -> 2
    EXPECT_EQ(gridColumnWidth(7, 3), 4);  // 3.5 -> 4
    EXPECT_EQ(gridColumnWidth(100, 1), 0);
}

} // namespace
} // namespace cafe::admin
