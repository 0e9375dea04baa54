/*
 * Drives the stock editor through its widgets with key and mouse clicks, then reads the outcome
 * through a separately opened connection to the database at path, so a value that only reached the
 * form cannot pass. In each test the presenter is declared before the form built on it, so the
 * form is destroyed first. Widgets are found by their object names, which makes those names part
 * of what the tests fix.
 */
#include "CounterDatabase.h"
#include "TestApp.h"

#include "admin/core/tests/OperationsSupport.h"
#include "admin/windows/frmNewStock.h"
#include "platform/Database.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

class StockWindowTest : public test::CounterDatabaseTest {
protected:
    test::RecordingPanels panels;
};

TEST_F(StockWindowTest, TheStockEditorSwitchesItsTabsAndCreatesAnItemWithItsStock)
{
    NewStock presenter({prompter, panels, nullptr});
    presenter.setAction(QStringLiteral("CreateStockItem"));
    frmNewStock form(presenter);
    form.show();
    auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("TabStrip"));
    auto* stock = form.findChild<QGroupBox*>(QStringLiteral("frameWareHouse"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Wareninformation"));
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("txtQuantity"))->text(), QStringLiteral("0"));

    QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("txtStockName")), QStringLiteral("Tee"));
    QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("txtSinglePrice")), QStringLiteral("1,20"));
    tabs->setCurrentIndex(1);
    EXPECT_TRUE(stock->isVisible());
    auto* quantity = form.findChild<QLineEdit*>(QStringLiteral("txtQuantity"));
    // The box already holds "0". With its text selected, the typed 24 replaces it instead of being
    // added to it.
    quantity->selectAll();
    QTest::keyClicks(quantity, QStringLiteral("24"));
    // The fixture's clock is installed only around the click on cmdNow, which makes the expected
    // date a constant. Setting it back to nullptr keeps later code from reaching a clock that ends
    // with the fixture.
    Clock::setCurrent(&clock);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("cmdNow")), Qt::LeftButton);
    Clock::setCurrent(nullptr);
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("txtInputDate"))->text(), QStringLiteral("13.05.2004 09:15:00"));

    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("CmdSave")), Qt::LeftButton);
    EXPECT_TRUE(presenter.completed());
    const ResultTable stored = Database::open(path).query(QStringLiteral(
        "SELECT s.SinglePrice, w.Quantity FROM Tbl_Stocks s JOIN Tbl_WareHouse w ON w.StockID = s.ID "
        "WHERE s.StockName = 'Tee'"));
    ASSERT_EQ(stored.rowCount(), 1);
    // The price typed with a decimal comma, "1,20", has to arrive in the database as the number
    // 1.2.
    EXPECT_DOUBLE_EQ(stored.value(0, 0).toDouble(), 1.2);
    EXPECT_EQ(stored.value(0, 1).toInt(), 24);
}

TEST_F(StockWindowTest, TheStockEditorsHeaderShowsACompiledInPicture)
{
    NewStock presenter({prompter, panels, nullptr});
    frmNewStock form(presenter);
    auto* topic = form.findChild<QLabel*>(QStringLiteral("PicTopic"));
    ASSERT_NE(topic, nullptr);
    // Not a character a cafe's fonts may lack.
    EXPECT_TRUE(topic->text().isEmpty());
    EXPECT_FALSE(topic->pixmap().isNull());
}

} // namespace
} // namespace cafe::admin
