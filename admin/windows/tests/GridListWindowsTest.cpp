/*
 * Opens the stock list and the payment forms list in turn through a running counter and checks the
 * same behaviour on both. Each pass looks up the list window by its object name, compares the hint
 * in panel 3 and in the window's own message, checks which buttons are hidden, then sends Esc to
 * the grid and expects the list unloaded and the panel empty.
 */
#include "CounterDatabase.h"

#include "admin/core/ListWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmMain.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

// The grid lists of the stock and of the payment forms: the toolbar, menu and grid press their hidden buttons.
class GridListWindowsTest : public test::CounterDatabaseTest {};

TEST_F(GridListWindowsTest, TheyShowTheirHintKeepTheirButtonsHiddenAndCloseOnEsc)
{
    Database::open(path).exec(QStringLiteral("INSERT INTO Tbl_Stocks (StockName, SinglePrice) VALUES ('Cola', 1.5)"));
    // The two select-all captions differ in the case of one letter, so each row carries its own
    // text.
    const struct {
        const char* formName;
        void (modGeneral::*show)();
        const char* hint;
        const char* selectAll;
    } lists[] = {
        {"frmStockItems", &modGeneral::showStockItems,
            "Sie sehen nun Ihr Warenlager. Doppelklicken Sie einen Eintrag um eine neue Lieferung einzutragen.",
            "&Alles Auswählen"},
        {"frmPaymentForms", &modGeneral::showPaymentForms,
            "Sie sehen jetzt alle Zahlungsarten für Ihr Cafe. Eine Zahlungsform wird für jede Buchung gebraucht.",
            "&Alles auswählen"},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.formName);
        const QString formName = QString::fromLatin1(l.formName);
        // Built anew in each pass, so a window or panel text left by the first list cannot satisfy
        // the checks on the second.
        CounterMain counter(prompter, data, clock);
        CounterOperations operations(counter, prompter);
        counter.start();
        (counter.general().*l.show)();
        QWidget* window = counter.window().findChild<QWidget*>(formName);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(counter.presenter().panelText(3), QString::fromUtf8(l.hint));
        EXPECT_EQ(counter.windows().window(formName).lblMessage(), QString::fromUtf8(l.hint));
        // isVisibleTo asks whether the button would appear if the list window were shown, so the
        // result does not depend on the main window, which is shown only further down.
        for (const char* hidden : {"cmdEdit", "CmdDelete", "cmdRefresh"})
            EXPECT_FALSE(window->findChild<QPushButton*>(QString::fromLatin1(hidden))->isVisibleTo(window)) << hidden;
        EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("cmdClose"))->isVisibleTo(window));
        auto* menu = window->findChild<QMenu*>(QStringLiteral("mnuEdit"));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->actions().value(0)->text(), QString::fromUtf8(l.selectAll));

        auto* grid = window->findChild<QTableView*>(QStringLiteral("Grid"));
        ASSERT_NE(grid, nullptr);
        // Keyboard focus needs a visible, active window, so showing and activating come before
        // setFocus.
        counter.window().show();
        QApplication::setActiveWindow(&counter.window()); // the offscreen platform activates nothing itself
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Escape);
        // Looked up by name, because the widget pointers may no longer be valid once the list has
        // closed.
        EXPECT_FALSE(counter.windows().isLoaded(formName));
        EXPECT_EQ(counter.presenter().panelText(3), QString());
    }
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin
