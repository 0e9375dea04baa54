/*
 * Checks deleting and editing in the list of phone prefixes. Each test starts a counter on three
 * stored prefixes, opens the list and presses its buttons by name. The list state, the prompter's
 * questions and the table itself are then compared. The table is read over a connection of its
 * own, so a difference between what is shown and what is stored becomes visible.
 */
#include "CounterDatabase.h"

#include "admin/core/ListWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/lists/WorkstationGrid.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmIPPhone.h"
#include "admin/windows/frmMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "testsupport/ModalWatch.h"

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

class PhoneNumbersWindowTest : public test::CounterDatabaseTest {
protected:
    void SetUp() override
    {
        CounterDatabaseTest::SetUp();
        // In the list these become row 0 for 030, row 1 for 089 and row 2 for 040, which the row
        // numbers in the tests rely on.
        Database::open(path).exec(
            QStringLiteral("INSERT INTO Tbl_IPPhone (Prefix, PricePerMinute, ProviderPricePerMinute, Description) "
                           "VALUES ('030', 0.1, 0.05, 'A Berlin'), ('089', 0.2, 0.06, 'B München'), "
                           "('040', 0.3, 0.07, 'C Hamburg')"));
    }
    QWidget* listWidget(CounterMain& counter)
    {
        return counter.window().findChild<QWidget*>(QStringLiteral("frmPhoneNumbers"));
    }
    // Presses a button by its object name. A missing button fails the test and ends this helper,
    // but the calling test runs on.
    void click(QWidget* window, const char* button)
    {
        auto* b = window->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    // Counts the stored prefixes, whatever the list shows.
    qint64 prefixes() { return Database::open(path).scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_IPPhone")).toLongLong(); }
};

// Deletes a selection twice, first with a level that is refused and then with one that is allowed.
// The row written behind the list's back stays out of sight throughout, which shows that the list
// drops its rows by itself.
TEST_F(PhoneNumbersWindowTest, TheSelectedRowsGoTogetherAndLeaveTheListWithoutReadingItAgain)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    counter.general().showPhoneNumbers();
    ListWindow& list = counter.windows().window(QStringLiteral("frmPhoneNumbers"));
    QWidget* window = listWidget(counter);
    ASSERT_NE(window, nullptr);
    // Written behind the list's back: a list read again would show it.
    Database::open(path).exec(QStringLiteral("INSERT INTO Tbl_IPPhone (Prefix, PricePerMinute, ProviderPricePerMinute, "
                                             "Description) VALUES ('069', 0.1, 0.05, 'D Frankfurt')"));

    // A level that may not: one refusal for the rows refused together, and every row stays.
    ModGlobal::setLoggedInSecurityLevel(4);
    list.list().setSelection(2, 0); // upward
    // Yes confirms the deletion and Ok closes the refusal. Three rows are selected, yet two
    // questions in all have to be enough.
    prompter.answer(Answer::Yes).answer(Answer::Ok);
    click(window, "CmdDelete");
    ASSERT_EQ(prompter.questions().size(), 2);
    EXPECT_EQ(prompter.questions()[1].text, modGeneral::actionDeniedText());
    // Four are stored, the three seeded ones and the one added behind the list, while the list
    // still has its three.
    EXPECT_EQ(prefixes(), 4);
    EXPECT_EQ(list.list().writtenRows(), 3);
    EXPECT_EQ(list.caption(), QStringLiteral("Vorwahlen [3]"));

    ModGlobal::setLoggedInSecurityLevel(0);
    // Rows 2 and 1, that is 040 and 089, selected upward once more.
    list.list().setSelection(2, 1);
    prompter.answer(Answer::Yes);
    click(window, "CmdDelete");
    // 030 and 069 are left in the table, but the list and its caption come to one row. A fresh
    // read would have shown two.
    EXPECT_EQ(prefixes(), 2);
    EXPECT_EQ(list.caption(), QStringLiteral("Vorwahlen [1]"));
    ASSERT_EQ(list.list().writtenRows(), 1);
    EXPECT_EQ(list.list().cell(0, PhoneNumberColumns::Prefix).text, QStringLiteral("030"));
    prompter.expectEmpty();
}

TEST_F(PhoneNumbersWindowTest, EditRightAfterFillingAsksForAnEntryAndAnEditWritesTheTypedTextsBack)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    counter.general().showPhoneNumbers();
    ListWindow& list = counter.windows().window(QStringLiteral("frmPhoneNumbers"));
    QWidget* window = listWidget(counter);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(counter.presenter().panelText(3).left(20), QStringLiteral("Sie sehen nun alle f"));

    // Filling the list leaves no entry selected, so the edit button asks for one and opens no
    // editor.
    prompter.answer(Answer::Ok);
    click(window, "cmdEdit");
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Bitte wählen Sie einen Eintrag aus der Liste."));

    // The editor opens modal: type into it and save once it is up.
    // A fifth decimal, which the column would drop, is refused; four are stored.
    cafe::test::whenModal<frmIPPhone>([&](frmIPPhone* dialog) {
        // The editor was opened on row 1, prefix 089, whose 0.2 appears with a decimal comma.
        auto* price = dialog->findChild<QLineEdit*>(QStringLiteral("txtPricePerMinute"));
        EXPECT_EQ(price->text(), QStringLiteral("0,2"));
        // The first value is refused and the dialog stays open, so the same box can take the
        // second. Only the refusal asks something, hence one answer for the first pass and none
        // for the second.
        for (const char* typed : {"0,12345", "0,1235"}) {
            price->selectAll();
            QTest::keyClicks(price, QString::fromLatin1(typed));
            if (QLatin1String(typed) == QLatin1String("0,12345"))
                prompter.answer(Answer::Ok);
            dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        }
    });
    // The handler above is set before this call, because the call does not return until the editor
    // closes.
    list.list().setCurrentRow(1);
    operations.dispatch().call(QStringLiteral("frmPhoneNumbers.mnuEditSelected_Click"));
    EXPECT_TRUE(prompter.lastQuestion().text.startsWith(QStringLiteral("Kundenpreis pro Minute: \"0,12345\"")))
        << prompter.lastQuestion().text.toStdString();
    EXPECT_EQ(list.list().cell(1, PhoneNumberColumns::PricePerMinute).text, QStringLiteral("0,1235"));
    // The tolerance is far below the fourth decimal: a stored 0.12345 would be off by 0.00005 and
    // fail.
    EXPECT_NEAR(Database::open(path)
                    .scalar(QStringLiteral("SELECT PricePerMinute FROM Tbl_IPPhone WHERE Prefix = '089'"))
                    .toDouble(),
        0.1235, 1e-9)
        << "stored to four decimals, as a currency column holds it";
    // The cell showed the new price before this. Reading the table again has to give the same
    // text, so the list's own update and the stored value agree.
    click(window, "cmdRefresh");
    EXPECT_EQ(list.list().cell(1, PhoneNumberColumns::PricePerMinute).text, QStringLiteral("0,1235"));
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin
