/*
 * Drives the sales dialogs with real Qt widgets, while answers, time and status panels come from
 * test doubles. Four of the tests pass joined record strings to a render or fill function, which
 * opens a dialog through the shared SalesScreen; the onModalShown hook, set beforehand, checks the
 * dialog and closes it so that the call can return. Two of them first register a factory for the
 * dialog they need. The keyboard test instead builds its presenter and dialog directly and sends
 * keys to whichever widget has the focus.
 */
#include "admin/core/modDataAccess.h"
#include "admin/core/tests/OperationsSupport.h"
#include "admin/core/ListWindow.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/StatusPanel.h"
#include "admin/lists/ListRenderers.h"
#include "admin/lists/SalesLists.h"
#include "admin/lists/SalesRenderers.h"
#include "admin/windows/SalesScreen.h"
#include "admin/sales/ProgressiveRate.h"
#include "admin/windows/frmOrdersOnDesk.h"
#include "admin/windows/frmProgressiveRate.h"
#include "common/RecordString.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ScriptedPrompter.h"
#include "TestApp.h"
#include "testsupport/WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

// Drops the text written to it and reads back as empty, so a test here cannot check panel
// messages.
class Panels final : public StatusPanel {
public:
    void setPanelText(int, const QString&) override {}
    QString panelText(int) const override { return {}; }
};

// A dialog that writes its fields into line edits, check boxes and combo boxes by name, as the sales dialogs do.
class LittleDialog final : public QDialog, public FieldForm {
public:
    explicit LittleDialog(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("frmSpecialOffer"));
        auto* layout = new QVBoxLayout(this);
        auto* start = new QComboBox(this);
        start->setObjectName(QStringLiteral("cboEveryDayStartTime"));
        // QComboBox::setEditText, which setField uses, has an effect only on an editable box;
        // without this the start time would be lost.
        start->setEditable(true);
        layout->addWidget(start);
        auto* rate = new QLineEdit(this);
        rate->setObjectName(QStringLiteral("txtEveryDayRate"));
        layout->addWidget(rate);
        auto* active = new QCheckBox(this);
        active->setObjectName(QStringLiteral("chkEveryDayActivate"));
        layout->addWidget(active);
    }
    // Looks the name up as a combo box, then a line edit, then a check box, and converts the value
    // to what that control holds. A name that fits none of them is ignored.
    void setField(const QString& control, const QVariant& value) override
    {
        if (auto* box = findChild<QComboBox*>(control))
            box->setEditText(value.toString());
        else if (auto* edit = findChild<QLineEdit*>(control))
            edit->setText(value.toString());
        else if (auto* check = findChild<QCheckBox*>(control))
            check->setChecked(value.toBool());
    }
    // Mirrors setField, but the type of the result depends on the control: text for a combo box or
    // line edit, a bool for a check box, and an invalid QVariant for an unknown name.
    QVariant field(const QString& control) const override
    {
        if (auto* box = findChild<QComboBox*>(control))
            return box->currentText();
        if (auto* edit = findChild<QLineEdit*>(control))
            return edit->text();
        if (auto* check = findChild<QCheckBox*>(control))
            return check->isChecked();
        return {};
    }
};

class SalesWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { test::testApp(); }
    void TearDown() override { test::settle(); }

    cafe::test::LocaleGuard locale{"de_DE"};
    cafe::test::ManualClock clock;
    cafe::test::ScriptedPrompter prompter;
    Panels panels;
    ListWindows windows;
    ProgressWindow progress{clock, panels};
    // C++ builds the members in the order they are declared, and this one is made from prompter,
    // clock, progress, panels and windows, so it must stay below them. The last argument is a
    // callback that lets waiting Qt events run.
    RenderServices services{prompter, clock, progress, panels, windows, [] { QCoreApplication::processEvents(); }};
    modDataAccess data{prompter};
    test::RecordedOperations operations{prompter, data, panels};
    SalesScreen screen{windows, nullptr};
};

TEST_F(SalesWindowsTest, PaymentsOpenModalAndCloseToAnUnloadedWindow)
{
    // The title checked below is this caption with the number of records added: two payments give
    // "Zahlungen für User [2]".
    windows.window(QStringLiteral("frmPayments")).setCaption(QStringLiteral("Zahlungen für User"));
    // Counts the calls of the hook. Without the check at the end the test would also pass if no
    // dialog was shown and none of the checks inside ran.
    int seen = 0;
    screen.onModalShown = [&](QDialog& dialog) {
        ++seen;
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(dialog.objectName(), QStringLiteral("frmPaymentsDialog"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Zahlungen für User [2]"));
        auto* grid = dialog.findChild<QTableView*>(QStringLiteral("List"));
        EXPECT_NE(grid, nullptr);
        if (grid) {
            EXPECT_EQ(grid->model()->rowCount(), 2);
            EXPECT_TRUE(grid->isColumnHidden(0));
            EXPECT_FALSE(grid->isColumnHidden(3));
            // Column 5 holds the amount: the first record's "5" is shown with two decimals and the
            // euro sign.
            EXPECT_EQ(grid->model()->index(0, 5).data().toString(), QStringLiteral("5,00 €"));
        }
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        dialog.reject();
    };
    const QString sep = RecordString::separator();
    const QStringList payments{QStringList{"1", "2", "3", "Kasse Anna", "Muster Max", "5", "Bar", "13.05.2004", "17"}.join(sep),
        QStringList{"2", "2", "3", "Kasse Anna", "Muster Max", "2,5", "Bar", "13.05.2004", "0"}.join(sep)};
    renderPayments(payments, services, screen);
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(windows.isLoaded(QStringLiteral("frmPayments")));
}

TEST_F(SalesWindowsTest, PriceStepsKeepTheirDesignCaption)
{
    // Copied out in the hook, because the dialog itself may be gone once the render call has
    // returned.
    QString title;
    screen.onModalShown = [&](QDialog& dialog) {
        title = dialog.windowTitle();
        dialog.reject();
    };
    renderProgressiveRate({QStringList{"30", "2,5"}.join(RecordString::separator())}, services, screen);
    // Unlike the payments title, no "[1]" is added for the one step passed in.
    EXPECT_EQ(title, QStringLiteral("Progressiver Stundensatz (Flat Accounts)"));
    EXPECT_FALSE(windows.isLoaded(QStringLiteral("frmProgressiveRate")));
}

// Tab goes from the grid on the left through the boxes and buttons as they read, and back to the grid. The dialog
// opens in the minutes box. Enter in a box adds the step typed, as the dialog's default button, so that no step
// is lost to a save that Enter would start; on empty boxes it does nothing.
TEST_F(SalesWindowsTest, PriceStepsTabFromTheGridAsTheyReadAndEnterAddsTheStepTyped)
{
    ListWindow& window = windows.window(QStringLiteral("frmProgressiveRate"));
    ProgressiveRate presenter({prompter, panels, nullptr}, window);
    frmProgressiveRate dialog(presenter, window);
    dialog.show();
    // QApplication::focusWidget() gives null while no window of the program has the focus, and the
    // key clicks below use its result unchecked. The assertion therefore ends the test here if the
    // dialog does not become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, cafe::test::ProgramWaitMs));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "txtTime"); // typing goes into the minutes at once
    const int before = window.list().writtenRows();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(window.list().writtenRows(), before);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("30"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1,50"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "txtTime");
    // Added: the boxes are emptied for the next step and the list has one row more.
    EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("txtTime"))->text().isEmpty());
    EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("txtMoney"))->text().isEmpty());
    EXPECT_EQ(window.list().writtenRows(), before + 1);
    dialog.findChild<QTableView*>(QStringLiteral("Grid"))->setFocus(Qt::OtherFocusReason);
    QStringList order;
    // Notes the focused widget before each Tab. Ten passes cover the nine stops and the return to
    // the grid; the null check ends the loop early if the focus is lost. A QTableView by default
    // uses Tab to move between its cells, so the second name also shows that this grid lets Tab
    // out.
    for (int i = 0; i < 10 && QApplication::focusWidget(); ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, (QStringList{"Grid", "txtTime", "txtMoney", "cmdAddToList", "cmdEdit", "CmdDelete", "cmdClear",
                          "CmdSave", "cmdCancel", "Grid"}));
    dialog.hide();
}

TEST_F(SalesWindowsTest, CounterOrderWindowShowsTheGoodsAndAnEmptyOrder)
{
    screen.registerOrdersOnDesk([this](OrdersOnDesk& window, QWidget* parent) -> QDialog* {
        // The dialog needs a reference to its presenter, so the presenter is made first and has no
        // owner until setParent hands it to the dialog. Qt then deletes it as a child, after the
        // dialog's own destructor body has run.
        auto* presenter = new CounterOrder({prompter, panels, nullptr}, operations.operations, window);
        auto* dialog = new frmOrdersOnDesk(*presenter, window, parent);
        presenter->setParent(dialog);
        return dialog;
    });
    int seen = 0;
    screen.onModalShown = [&](QDialog& dialog) {
        ++seen;
        EXPECT_EQ(dialog.objectName(), QStringLiteral("frmOrdersOnDesk"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Bestellung annehemen"));
        auto* goods = dialog.findChild<QTableView*>(QStringLiteral("List"));
        auto* lines = dialog.findChild<QTableView*>(QStringLiteral("ListOrder"));
        EXPECT_TRUE(goods && lines);
        if (goods && lines) {
            EXPECT_EQ(goods->model()->rowCount(), 2);
            // In contrast to the payments list, column 0 is in use here: it must be visible, have
            // a width and start at the left edge, not scrolled out of view.
            EXPECT_FALSE(goods->isColumnHidden(0));
            EXPECT_GT(goods->columnWidth(0), 0);
            EXPECT_EQ(goods->horizontalHeader()->sectionViewportPosition(0), 0);
            EXPECT_EQ(goods->model()->index(1, 2).data().toString(), QStringLiteral("2,50 €"));
            EXPECT_EQ(lines->model()->rowCount(), 0);
            EXPECT_EQ(lines->model()->columnCount(), 5);

            // One click highlights the goods, and "Hinzufügen" adds the highlighted row.
            QTest::mouseClick(goods->viewport(), Qt::LeftButton, {},
                goods->visualRect(goods->model()->index(1, 1)).center());
            // The click hit row 1, the second record passed in, so the box shows Cola and not
            // Chips.
            EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("txtStockItemName"))->text(), QStringLiteral("Cola"));
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdAdd")), Qt::LeftButton);
            ASSERT_EQ(lines->model()->rowCount(), 1);
            EXPECT_EQ(lines->model()->index(0, 1).data().toString(), QStringLiteral("Cola"));
            EXPECT_FALSE(goods->selectionModel()->hasSelection()) << "the next goods are chosen afresh";
        }
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        EXPECT_NE(cancel, nullptr);
        if (cancel)
            QTest::mouseClick(cancel, Qt::LeftButton);
        else
            dialog.reject();
    };
    const QString sep = RecordString::separator();
    renderOrdersOnDesk({QStringList{"2", "Chips", "1,2", "", "", ""}.join(sep),
                           QStringList{"1", "Cola", "2,5", "Dose", "3", "01.05.2004"}.join(sep)},
        services, screen);
    EXPECT_EQ(seen, 1);
}

TEST_F(SalesWindowsTest, ARegisteredDialogIsFilledShownModalAndUnloaded)
{
    ListRenderers others(services);
    SalesRenderers renderers(others, services, screen);
    // QPointer turns null by itself when the dialog is destroyed, which is how the end of the test
    // can tell an unloaded dialog from one that is only closed.
    QPointer<QDialog> shown;
    screen.registerDialog(QStringLiteral("frmSpecialOffer"), [](QWidget* parent) { return new LittleDialog(parent); });
    screen.onModalShown = [&](QDialog& dialog) {
        shown = &dialog;
        auto& form = dynamic_cast<FieldForm&>(dialog);
        // The record's first field, "08:30:00", arrives without its seconds; the last, "True",
        // arrives as a ticked box.
        EXPECT_EQ(form.field(QStringLiteral("cboEveryDayStartTime")), QStringLiteral("08:30"));
        EXPECT_EQ(form.field(QStringLiteral("txtEveryDayRate")), QStringLiteral("1,5"));
        EXPECT_EQ(form.field(QStringLiteral("chkEveryDayActivate")), true);
        dialog.accept();
    };
    const QString sep = RecordString::separator();
    EXPECT_EQ(renderers.fillSpecialOffer({QStringList{"08:30:00", "10:00:00", "1,5", "", "True"}.join(sep)}),
        FillOutcome::Filled);
    EXPECT_TRUE(shown.isNull()); // unloaded after it closed
    EXPECT_EQ(renderers.fillClientConfig(QString()), FillOutcome::Empty); // no such dialog yet
}

} // namespace
} // namespace cafe::admin
