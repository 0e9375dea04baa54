/*
 * Checks conventions that the program's windows share, using the list window and the payment form
 * editor as examples: how a grid's selection follows its model in both directions, and how boxes
 * handle typing, Tab, focus, long text and Esc. The list test needs only the application and an
 * in-memory model. The editor tests build a presenter and then a form on it, and two of them
 * compare with the database at path through a new connection. Tests that depend on the keyboard
 * focus first wait until the form is the active window.
 */
#include "CounterDatabase.h"
#include "TestApp.h"

#include "admin/core/ListWindow.h"
#include "admin/core/tests/OperationsSupport.h"
#include "admin/windows/frmListWindow.h"
#include "admin/windows/frmNewPaymentForm.h"
#include "platform/Database.h"
#include "testsupport/WaitFor.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

TEST(WindowConventions, TheGridsSelectionAndTheModelsCurrentAndEndRowsFollowEachOther)
{
    test::testApp();
    ListWindows windows;
    ListWindow& window = windows.window(QStringLiteral("frmPaymentForms"));
    ListModel& grid = window.list();
    grid.setColumns({{QStringLiteral("ID"), 0}, {QStringLiteral("Zahlungsart"), 2000}});
    // Each cell gets a text of its own, such as "31" for row 3, column 1. With the five rows set
    // next, the valid rows are 0 to 4.
    grid.setSource([](int row, int column) { return Cell{QString::number(row * 10 + column)}; });
    grid.setWrittenRows(5);
    frmListWindow widget(window);
    QItemSelectionModel* selection = widget.list()->selectionModel();
    QAbstractItemModel* model = widget.list()->model();

    // The first number is the current row, the second the other end of the selection. From 3 to 1
    // this covers rows 1, 2 and 3, hence three selected rows with row 3 as the current one.
    grid.setSelection(3, 1);
    EXPECT_EQ(selection->currentIndex().row(), 3);
    EXPECT_EQ(selection->selectedRows().size(), 3);

    // The user: a click on row 4, then Shift+click upward on row 2.
    selection->setCurrentIndex(model->index(4, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(grid.currentRow(), 4);
    EXPECT_EQ(grid.selectionEndRow(), 4);
    // A Shift+click moves the current row and stretches the selection, so the two steps are made
    // separately here. NoUpdate moves the current row to 2 alone, and the select call then covers
    // rows 2 to 4. The model must read this as current 2 and end 4, the end away from the current
    // row.
    selection->setCurrentIndex(model->index(2, 1), QItemSelectionModel::NoUpdate);
    selection->select(QItemSelection(model->index(2, 0), model->index(4, 1)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.selectionEndRow(), 4);

    // A current row of -1 means none, and it has to clear the selected rows as well as the current
    // index.
    grid.setCurrentRow(-1);
    EXPECT_FALSE(selection->currentIndex().isValid());
    EXPECT_FALSE(selection->hasSelection());
}

class FormDialogTest : public test::CounterDatabaseTest {
protected:
    test::RecordingPanels panels;
    ProgramDialogs dialogs;
};

TEST_F(FormDialogTest, AFormShowsThePresentersValuesTakesTypingAndSavesThroughTheEngine)
{
    NewPaymentForm presenter({prompter, panels, nullptr});
    presenter.setAction(QStringLiteral("CreatePaymentForm"));
    frmNewPaymentForm form(presenter);
    auto* name = form.findChild<QLineEdit*>(QStringLiteral("txtPaymentForm"));
    auto* description = form.findChild<QPlainTextEdit*>(QStringLiteral("txtDescription"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(description, nullptr);

    // Both directions are tested in turn: a value set in the presenter appears in the box, and
    // what is typed into the box is read back from the presenter.
    presenter.setField(QStringLiteral("txtPaymentForm"), QStringLiteral("Bar"));
    EXPECT_EQ(name->text(), "Bar");
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Karte"));
    description->setPlainText(QStringLiteral("EC\nund Kredit"));
    EXPECT_EQ(presenter.text(QStringLiteral("txtPaymentForm")), "Karte");

    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    EXPECT_TRUE(presenter.completed());
    const ResultTable stored = Database::open(path).query(
        QStringLiteral("SELECT Description FROM Tbl_PaymentForms WHERE PaymentForm = 'Karte'"));
    ASSERT_EQ(stored.rowCount(), 1);
    // The text box holds the line break as "\n", while the stored text has "\r\n".
    EXPECT_EQ(stored.value(0, 0).toString(), "EC\r\nund Kredit");
}

TEST_F(FormDialogTest, TabLeavesAManyLineBoxInsteadOfTypingIntoIt)
{
    NewPaymentForm presenter({prompter, panels, nullptr});
    presenter.setAction(QStringLiteral("CreatePaymentForm"));
    frmNewPaymentForm form(presenter);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, cafe::test::ProgramWaitMs));
    auto* description = form.findChild<QPlainTextEdit*>(QStringLiteral("txtDescription"));
    ASSERT_NE(description, nullptr);
    description->setFocus();
    QTest::keyClicks(description, QStringLiteral("Bar"));
    QTest::keyClick(description, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), description);
    // Backtab goes to whichever widget Tab has reached, so the test does not depend on which one
    // comes next. The final "Bar" shows that neither key left a character in the text.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), description);
    EXPECT_EQ(presenter.text(QStringLiteral("txtDescription")), "Bar");
}

TEST_F(FormDialogTest, OnlyTheBoxWithTheFocusShowsItsTextSelected)
{
    NewPaymentForm presenter({prompter, panels, nullptr});
    presenter.setAction(QStringLiteral("CreatePaymentForm"));
    frmNewPaymentForm form(presenter);
    presenter.setField(QStringLiteral("txtPaymentForm"), QStringLiteral("Bar"));
    presenter.setField(QStringLiteral("txtDescription"), QStringLiteral("Bargeld"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, cafe::test::ProgramWaitMs));
    auto* name = form.findChild<QLineEdit*>(QStringLiteral("txtPaymentForm"));
    auto* description = form.findChild<QPlainTextEdit*>(QStringLiteral("txtDescription"));
    ASSERT_TRUE(name && description);

    // The focus passes through a box before the events run, as it does when a dialog opens.
    name->setFocus();
    description->setFocus();
    // Both focus changes are made before events are processed. Selecting the text therefore has to
    // go by the box that holds the focus in the end, as otherwise the name would stay selected
    // too.
    QApplication::processEvents();
    EXPECT_FALSE(name->hasSelectedText());
    EXPECT_TRUE(description->textCursor().hasSelection());

    name->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(name->hasSelectedText());
    EXPECT_FALSE(description->textCursor().hasSelection());
}

TEST_F(FormDialogTest, ATextLongerThanItsBoxShowsFromItsStart)
{
    NewPaymentForm presenter({prompter, panels, nullptr});
    presenter.setAction(QStringLiteral("CreatePaymentForm"));
    frmNewPaymentForm form(presenter);
    auto* name = form.findChild<QLineEdit*>(QStringLiteral("txtPaymentForm"));
    ASSERT_NE(name, nullptr);
    presenter.setField(QStringLiteral("txtPaymentForm"), QStringLiteral("Der Computer wird in 5 Minuten Heruntergefahren"));
    // QLineEdit puts the cursor at the end when its text is set, which scrolls a long text to its
    // last part. Position 0 shows that the form moves it back to the start.
    EXPECT_EQ(name->cursorPosition(), 0);
}

TEST_F(FormDialogTest, EscCancelsTheEditorWithoutSaving)
{
    NewPaymentForm presenter({prompter, panels, nullptr});
    presenter.setAction(QStringLiteral("CreatePaymentForm"));
    frmNewPaymentForm form(presenter);
    presenter.setField(QStringLiteral("txtPaymentForm"), QStringLiteral("Scheck"));
    form.show();
    // The key goes to the form itself and not to a box, so Esc must work wherever the focus is.
    // "Scheck" was set in the presenter beforehand, so there is something that a wrong save would
    // leave in the table.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Database::open(path)
                  .query(QStringLiteral("SELECT ID FROM Tbl_PaymentForms WHERE PaymentForm = 'Scheck'"))
                  .rowCount(),
        0);
}

} // namespace
} // namespace cafe::admin
