/*
 * Tests three displays of the shop's sales: the order list, the lines of one order and the counter
 * order window. renderOrders reads a result table and reports progress while it fills a window
 * that has been given its caption beforehand. renderOrderDetail and renderOrdersOnDesk read text
 * records instead, which line and stockItem build field by field. List windows are looked up by
 * form name and read back cell by cell, while the counter window is seen through the screen
 * object, which notes its goods and the forms opened modally.
 */
#include "admin/lists/tests/SalesTestSupport.h"

#include <QAbstractItemModelTester>

namespace cafe::admin::test {
namespace {

// The engine's order views: ID and UserID first, the names with the case the engine gives them.
ResultTable orders(int n)
{
    // The list shows these columns in another order: first name before last name, and the price at
    // the end. Expected rows therefore cannot be read off a table row from left to right.
    ResultTable t({QStringLiteral("ID"), QStringLiteral("UserID"), QStringLiteral("TotalPrice"),
        QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("ComputerName"),
        QStringLiteral("DatePlaced")});
    // Row i costs 3.5 * i and is placed i minutes after 10:00, so a price or a time tells which
    // row it came from: 7.00 and 10:02 belong to row 2.
    for (int i = 1; i <= n; ++i)
        t.appendRow({qint64(i), qint64(7), 3.5 * i, QStringLiteral("Muster"), QStringLiteral("Max"),
            QStringLiteral("PC%1").arg(i), QDateTime(QDate(2004, 5, 1), QTime(10, 0)).addSecs(60 * i)});
    return t;
}

class OrdersRendererTest : public SalesListTest {};

TEST_F(OrdersRendererTest, StepsAfterRows1_101_201AndShowsTheFullCount)
{
    // The window needs its caption before the render, which appends the row count to the text it
    // finds there.
    ListWindow& w = windowWithCaption(QStringLiteral("frmOrders"), QStringLiteral("Alle Bestellungen"));
    QAbstractItemModelTester tester(&w.list(), QAbstractItemModelTester::FailureReportingMode::Warning);
    renderOrders(orders(250), services);

    // Steps fall on row 1 and on every 100th row after it; the next would be 301, beyond the 250
    // rows.
    EXPECT_EQ(progressAtEvents, (std::vector<int>{1, 101, 201}));
    // Each label carries the order time of the row at its step: 101 minutes after 10:00 is 11:41,
    // and 201 minutes after is 13:21.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Anzeige: 01.05.2004 10:01:00"),
                          QStringLiteral("Anzeige: 01.05.2004 11:41:00"),
                          QStringLiteral("Anzeige: 01.05.2004 13:21:00")}));
    EXPECT_EQ(progress.minimum(), 1);
    EXPECT_EQ(progress.maximum(), 251);
    EXPECT_FALSE(progress.isVisible());
    EXPECT_FALSE(progress.isBusy());
    EXPECT_EQ(w.list().rowCount(), 250);
    EXPECT_EQ(w.caption(), QStringLiteral("Alle Bestellungen [250]"));
    EXPECT_TRUE(w.isShown());
    // The two ID columns are there for the list's own commands, but hidden; the rest share the width.
    EXPECT_EQ(titles(w.list()), (QStringList{QStringLiteral("Order ID"), QStringLiteral("User ID"),
                                    QStringLiteral("Vorname"), QStringLiteral("Nachname"),
                                    QStringLiteral("Computername"), QStringLiteral("Bestellt um"),
                                    QStringLiteral("Preis")}));
    // The list is 12000 wide; five visible columns get 2400 each.
    EXPECT_EQ(widths(w.list()), (QList<int>{0, 0, 2400, 2400, 2400, 2400, 2400}));
    EXPECT_EQ(rowTexts(w.list(), 1), (QStringList{QStringLiteral("2"), QStringLiteral("7"), QStringLiteral("Max"),
                                         QStringLiteral("Muster"), QStringLiteral("PC2"),
                                         QStringLiteral("01.05.2004 10:02:00"), QStringLiteral("7,00 €")}));
    prompter.expectEmpty();
}

TEST_F(OrdersRendererTest, CancelDuringTheFirstStepEndsAfterRow101)
{
    ListWindow& w = windowWithCaption(QStringLiteral("frmOrders"), QStringLiteral("Alle Bestellungen"));
    // Cancel is clicked during the first step and takes effect at the second. Row 101 is written
    // before the cancel is read, but that step no longer reaches the event pass, so only the 1 is
    // recorded.
    onEvents = [this] { progress.cmdCancel_Click(); };
    renderOrders(orders(250), services);
    EXPECT_EQ(progressAtEvents, (std::vector<int>{1}));
    EXPECT_EQ(w.list().rowCount(), 101);
    EXPECT_EQ(w.caption(), QStringLiteral("Alle Bestellungen [250]"));
    EXPECT_TRUE(w.isShown());
    EXPECT_FALSE(progress.isBusy());
}

TEST_F(OrdersRendererTest, CellsOfOrdersWithMissingValues)
{
    // Only the columns are wanted from orders(0). The rows below follow their order, so the third
    // value is the price, the fourth the last name and the fifth the first name.
    ResultTable t = orders(0);
    const QDateTime placed(QDate(2004, 5, 1), QTime(10, 0));
    // Typed at the counter: no customer, no computer.
    t.appendRow({qint64(1), QVariant(), 4.0, QVariant(), QVariant(), QVariant(), placed});
    // A free account's order: no customer, its computer named.
    t.appendRow({qint64(2), qint64(0), 4.0, QVariant(), QVariant(), QStringLiteral("PC1"), placed});
    // Each missing name says so; other missing values leave their cells empty.
    t.appendRow({qint64(3), qint64(3), QVariant(), QVariant(), QStringLiteral("Max"), QVariant(), QVariant()});
    const ResultTable& c = t;
    // The column numbers are those of the list, not of the table: 2 is the first name and 6 the
    // price. A null QString compares equal to an empty one, so QString() here accepts either.
    EXPECT_EQ((QStringList{ordersCell(c, 0, 1).text, ordersCell(c, 0, 2).text, ordersCell(c, 0, 3).text,
                  ordersCell(c, 0, 4).text, ordersCell(c, 0, 5).text, ordersCell(c, 0, 6).text}),
        (QStringList{QString(), QStringLiteral("N/A"), QStringLiteral("N/A"), QStringLiteral("N/A"),
            QStringLiteral("01.05.2004 10:00:00"), QStringLiteral("4,00 €")}));
    EXPECT_EQ((QStringList{ordersCell(c, 1, 2).text, ordersCell(c, 1, 3).text, ordersCell(c, 1, 4).text}),
        (QStringList{QStringLiteral("N/A"), QStringLiteral("N/A"), QStringLiteral("PC1")}));
    // The two names are judged separately: the first name Max is shown although the last name is
    // missing.
    EXPECT_EQ((QStringList{ordersCell(c, 2, 2).text, ordersCell(c, 2, 3).text, ordersCell(c, 2, 4).text,
                  ordersCell(c, 2, 5).text, ordersCell(c, 2, 6).text}),
        (QStringList{QStringLiteral("Max"), QStringLiteral("N/A"), QStringLiteral("N/A"), QString(), QString()}));
}

TEST_F(OrdersRendererTest, NoOrdersClosesTheWindow)
{
    windowWithCaption(QStringLiteral("frmOrders"), QStringLiteral("Alle offenen Bestellungen"));
    // The message needs an answer, so it is queued before the render.
    prompter.answer(Answer::Ok);
    // The list goes before the message says there is none: it had stood under the message with its rows.
    qsizetype toldBeforeClosing = -1;
    // The slot runs while the window is being unloaded and notes how many messages were asked by
    // then. 0 means the window went first, 1 would mean the message came first, and -1 that no
    // window was unloaded at all.
    QObject::connect(&windows, &ListWindows::unloading, [&] { toldBeforeClosing = prompter.questions().size(); });
    renderOrders(orders(0), services);
    EXPECT_EQ(toldBeforeClosing, 0);
    EXPECT_FALSE(windows.isLoaded(QStringLiteral("frmOrders")));
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Keine Bestellungen zum anzeigen."));
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Information);
    EXPECT_EQ(prompter.lastQuestion().title, QStringLiteral("Zorvane"));
    EXPECT_TRUE(progressAtEvents.empty());
    EXPECT_FALSE(progress.isVisible());
}

TEST_F(OrdersRendererTest, RenderingAgainRebuildsTheList)
{
    ListWindow& w = windowWithCaption(QStringLiteral("frmOrders"), QStringLiteral("Alle Bestellungen"));
    renderOrders(orders(3), services);
    // The caption now ends in the count of the first render, so a new one is set, to which the
    // second render adds its own count.
    w.setCaption(QStringLiteral("Nicht bezahlte Bestellungen"));
    renderOrders(orders(2), services);
    // The rows are replaced, not added to: appending would give 5.
    EXPECT_EQ(w.list().rowCount(), 2);
    EXPECT_EQ(w.caption(), QStringLiteral("Nicht bezahlte Bestellungen [2]"));
}

TEST(OrdersColumnWidth, TheListsWidthOverTheVisibleColumnsUnrounded)
{
    // Two of the columns are the hidden IDs, so the width is divided by the column count less two:
    // 10001 over 5 is 2000.2, and the fraction is kept. With 2 columns none is visible, and the
    // result is 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(ordersColumnWidth(12000, 7), 2400);
    EXPECT_DOUBLE_EQ(ordersColumnWidth(10001, 7), 2000.2);
    EXPECT_DOUBLE_EQ(ordersColumnWidth(10001, 2), 0);
}

// ---- order details ----------------------------------------------------------------------------------------

QString line(const QString& id, const QString& stockId, const QString& name, const QString& quantity,
    const QString& price)
{
    // The order of the fields matters, as the renderer takes them by position. Quantity and price
    // are texts, and the price has a decimal comma.
    return record({id, stockId, name, quantity, price});
}

TEST_F(OrdersRendererTest, DetailsOneRowPerLineAllOpenFirstSelected)
{
    const QStringList lines{line("11", "4", "Cola", "2", "3,5"), line("12", "5", "Chips", "1", "1,2"),
        line("13", "6", "Kaffee", "3", "1")};
    renderOrderDetail(lines, QStringLiteral("Max Muster"), QStringLiteral("PC01"), services);
    // No window is prepared here: the render loads the form itself, and find has to come after it.
    ListWindow& w = *windows.find(QStringLiteral("frmOrderDetail"));
    ASSERT_EQ(w.list().rowCount(), 3); // and the header: four grid rows
    // The record has five fields but the row has six cells: the status is not delivered, the
    // renderer sets it to Open on each line.
    EXPECT_EQ(rowTexts(w.list(), 0), (QStringList{QStringLiteral("11"), QStringLiteral("4"), QStringLiteral("Cola"),
                                         QStringLiteral("2"), QStringLiteral("3,50 €"), QStringLiteral("Open")}));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(w.list().cell(r, 5).text, QStringLiteral("Open"));
    EXPECT_EQ(w.list().currentRow(), 0);
    EXPECT_EQ(titles(w.list()), (QStringList{QStringLiteral("ID"), QStringLiteral("Waren ID"), QStringLiteral("Ware"),
                                    QStringLiteral("Menge"), QStringLiteral("Preis"), QStringLiteral("Status")}));
    // Four visible columns share the 12000, which gives 3000 each.
    EXPECT_EQ(widths(w.list()), (QList<int>{0, 0, 3000, 3000, 3000, 3000}));
    EXPECT_EQ(w.caption(), QStringLiteral("Bestellungsdetail, Bestellung von Max Muster auf Computer PC01"));
    EXPECT_FALSE(w.isShown()); // the command shows it
}

TEST_F(OrdersRendererTest, DetailsWithoutLinesStillGetTheirCaption)
{
    renderOrderDetail({}, QStringLiteral(" Max  "), QString(), services);
    ListWindow& w = *windows.find(QStringLiteral("frmOrderDetail"));
    EXPECT_EQ(w.list().rowCount(), 0);
    EXPECT_EQ(w.list().currentRow(), -1);
    // The name goes into the caption with its blanks, and an empty computer name leaves the text
    // ending in a blank.
    EXPECT_EQ(w.caption(), QStringLiteral("Bestellungsdetail, Bestellung von  Max   auf Computer "));
}

TEST_F(OrdersRendererTest, ADetailValueThatDoesNotConvertLeavesOnlyItsOwnCellEmpty)
{
    // The second line has three values that are not numbers: its ID, its quantity and its price.
    // The third has an empty stock ID but a good price, which shows that neither the row nor the
    // rest of the list is given up.
    const QStringList lines{line("11", "4", "Cola", "2", "3,5"), line("x", "5", "Chips", "viel", "?"),
        line("13", "", "Kaffee", "3", "1")};
    renderOrderDetail(lines, QStringLiteral("A"), QStringLiteral("B"), services);
    const ListModel& grid = windows.find(QStringLiteral("frmOrderDetail"))->list();
    EXPECT_EQ(rowTexts(grid, 1), (QStringList{QString(), QStringLiteral("5"), QStringLiteral("Chips"), QString(),
                                     QString(), QStringLiteral("Open")}));
    EXPECT_EQ(grid.cell(2, 1).text, QString());
    EXPECT_EQ(grid.cell(2, 4).text, QStringLiteral("1,00 €"));
}

// ---- counter order ----------------------------------------------------------------------------------------

QString stockItem(const QString& id, const QString& name, const QString& price, const QString& quantity = "5",
    const QString& date = "01.05.2004")
{
    // The price comes third, before the description, unlike in an order line, where it is last.
    return record({id, name, price, QStringLiteral("Beschreibung"), quantity, date});
}

TEST_F(OrdersRendererTest, CounterOrderListsTheGoodsAndReturnsWhenTheWindowCloses)
{
    bool closed = false;
    // Called while the counter window is open modally; closed being true after the render shows
    // that it was reached before the render returned.
    screen.onModal = [&] { closed = true; };
    // The goods keep the order of the records, so ID 2 stays ahead of ID 1. Cola has neither
    // quantity nor date and is listed all the same.
    renderOrdersOnDesk({stockItem("2", "Chips", "1,2"), stockItem("1", "Cola", "2,5", "", "")}, services, screen);
    EXPECT_TRUE(closed);
    EXPECT_EQ(screen.modal, QStringList{QStringLiteral("frmOrdersOnDesk")});
    EXPECT_EQ(screen.goods, (QList<QStringList>{{QStringLiteral("2"), QStringLiteral("Chips"), QStringLiteral("1,20 €")},
                                {QStringLiteral("1"), QStringLiteral("Cola"), QStringLiteral("2,50 €")}}));
    EXPECT_EQ(screen.orderLines, 0);
    prompter.expectEmpty();
}

TEST_F(OrdersRendererTest, CounterOrderWithoutGoodsOrWithABadRecordOpensNothing)
{
    struct Case {
        const char* what;
        QStringList items;
        QString message;
        Icon icon;
    };
    // In the second case the first record is good and the second is not. The window still stays
    // closed, so one bad price or ID stops the whole display, not just its own row.
    const std::vector<Case> cases{
        {"no goods", {}, QStringLiteral("Keine Waren zum anzeigen."), Icon::Information},
        {"price not a number", {stockItem("1", "Cola", "2,5"), stockItem("2", "Chips", "teuer")},
            QStringLiteral("Ein unbekannter Fehler ist während der Erstellung der Anzeige aufgetreten."), Icon::Critical},
        {"ID not a number", {stockItem("x", "Cola", "2,5")},
            QStringLiteral("Ein unbekannter Fehler ist während der Erstellung der Anzeige aufgetreten."), Icon::Critical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One screen serves all cases, so its notes are cleared to let each case prove that
        // nothing was opened.
        screen.modal.clear();
        prompter.answer(Answer::Ok);
        renderOrdersOnDesk(c.items, services, screen);
        EXPECT_TRUE(screen.modal.isEmpty());
        EXPECT_EQ(prompter.lastQuestion().text, c.message);
        EXPECT_EQ(prompter.lastQuestion().icon, c.icon);
    }
}

} // namespace
} // namespace cafe::admin::test
