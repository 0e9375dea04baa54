/*
 * Checks how stock items, special offers, price steps and the client configuration get from record
 * strings into list windows and dialogs. List renderers write cells, report progress and let
 * events run in between, which is where the tests press cancel or close the window through
 * onEvents. Dialog fillers write named controls into a RecordingForm, which keeps the order of the
 * writes, and answer with a FillOutcome. SalesRenderers sits above some of the fillers: it finds
 * the dialog by its form name and uses the outcome to decide whether the window opens modally. The
 * fixture's screen, progress and prompter are shared by all steps of a test, so some tests clear
 * them between cases.
 */
#include "admin/lists/ListRenderers.h"
#include "admin/lists/SalesRenderers.h"
#include "admin/lists/tests/SalesTestSupport.h"

namespace cafe::admin::test {
namespace {

// The fields follow the columns of the stock list, with a fixed text for the definition. An empty
// quantity together with an empty date is how an item without a warehouse row arrives.
QString stockItem(const QString& id, const QString& name, const QString& price, const QString& quantity,
    const QString& date)
{
    return record({id, name, price, QStringLiteral("Dose 0,33 l"), quantity, date});
}

class StockAndTariffTest : public SalesListTest {};

// ---- stock ------------------------------------------------------------------------------------------------

TEST_F(StockAndTariffTest, OneItemGivesItsRowAndTheCountWithABlank)
{
    ListWindow& w = windowWithCaption(QStringLiteral("frmStockItems"), QStringLiteral("Alle Waren"));
    renderStockItems({stockItem("3", "Cola", "2,50", "12", "01.05.2004")}, services);
    // The count is appended with a blank before the closing bracket, "[1 ]", and this form has to
    // be kept.
    EXPECT_EQ(w.caption(), QStringLiteral("Alle Waren [1 ]"));
    EXPECT_EQ(progress.minimum(), 1);
    // The maximum is the number of rows plus one, here 1 + 1 = 2.
    EXPECT_EQ(progress.maximum(), 2);
    EXPECT_EQ(progressAtEvents, std::vector<int>{1});
    EXPECT_EQ(labels, QStringList{QStringLiteral("Anzeige: Cola")});
    ASSERT_EQ(w.list().rowCount(), 1);
    // The price is read as a number and shown without fixed decimals, so "2,50" becomes "2,5".
    EXPECT_EQ(rowTexts(w.list(), 0), (QStringList{QStringLiteral("3"), QStringLiteral("Cola"), QStringLiteral("2,5"),
                                         QStringLiteral("Dose 0,33 l"), QStringLiteral("12"),
                                         QStringLiteral("01.05.2004")}));
    EXPECT_EQ(titles(w.list()), (QStringList{QStringLiteral("ID"), QStringLiteral("Ware"), QStringLiteral("Preis"),
                                    QStringLiteral("Definition"), QStringLiteral("Menge"),
                                    QStringLiteral("Letzte Lieferung")}));
    // The ID column has width 0: it is hidden but still holds the ID in its cell. The five visible
    // columns have the same width, 5 x 2400 = 12000 twips.
    EXPECT_EQ(widths(w.list()), (QList<int>{0, 2400, 2400, 2400, 2400, 2400}));
    EXPECT_EQ(w.list().currentRow(), -1);
    EXPECT_TRUE(w.isShown());
    // The list opens as an ordinary window, so nothing is entered among the modal ones.
    EXPECT_TRUE(screen.modal.isEmpty());
    EXPECT_FALSE(progress.isBusy());
}

TEST_F(StockAndTariffTest, StockCells)
{
    // stockCell works from one record and a column number without any window, so single cells can
    // be checked here. Column 2 is the price, 4 the quantity and 5 the last delivery.
    struct Case {
        const char* what;
        QString item;
        int column;
        QString text;
    };
    // An empty quantity and an unreadable one differ: "" means nothing in stock and shows "0",
    // while "viele" leaves the cell empty.
    const std::vector<Case> cases{
        {"price without currency or fixed decimals", stockItem("1", "Cola", "2,50", "1", ""), 2, QStringLiteral("2,5")},
        {"no warehouse row: nothing in stock", stockItem("1", "Cola", "2", "", ""), 4, QStringLiteral("0")},
        {"no warehouse row: no delivery", stockItem("1", "Cola", "2", "", ""), 5, QString()},
        {"price not a number leaves its cell empty", stockItem("1", "Cola", "billig", "1", ""), 2, QString()},
        {"quantity not a number", stockItem("1", "Cola", "2", "viele", ""), 4, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(stockCell(c.item, c.column).text, c.text);
    }
}

// The renderer adds its count to whatever caption it finds and does not look for an older count.
// Whoever fills the list again has to set a new caption first. The rows, unlike the caption, are
// rebuilt: two after the second call, not four.
TEST_F(StockAndTariffTest, ASecondCallWithoutANewCaptionAppendsASecondCount)
{
    ListWindow& w = windowWithCaption(QStringLiteral("frmStockItems"), QStringLiteral("Alle Waren"));
    const QStringList items{stockItem("1", "Cola", "2", "1", ""), stockItem("2", "Chips", "1", "1", "")};
    renderStockItems(items, services);
    renderStockItems(items, services);
    EXPECT_EQ(w.caption(), QStringLiteral("Alle Waren [2 ] [2 ]"));
    EXPECT_EQ(w.list().rowCount(), 2);
}

TEST_F(StockAndTariffTest, CancelAfterRow3Of10LeavesTheOtherRowsEmpty)
{
    ListWindow& w = windowWithCaption(QStringLiteral("frmStockItems"), QStringLiteral("Alle Waren"));
    // Cancel is pressed once three progress values are on record. The row at index 3 still gets
    // its text and the row at index 4 does not.
    onEvents = [this] {
        if (progressAtEvents.size() == 3)
            progress.cmdCancel_Click();
    };
    QStringList items;
    for (int i = 1; i <= 10; ++i)
        items << stockItem(QString::number(i), QStringLiteral("Ware %1").arg(i), "1", "1", "");
    renderStockItems(items, services);
    // The grid has its full number of rows even after a cancel; the rows not reached stay as empty
    // lines, and the caption counts all ten items too.
    EXPECT_EQ(w.list().rowCount(), 10);
    EXPECT_EQ(w.list().cell(3, 1).text, QStringLiteral("Ware 4")); // written, then the cancel was read
    EXPECT_EQ(w.list().cell(4, 1).text, QString());
    EXPECT_EQ(w.caption(), QStringLiteral("Alle Waren [10 ]"));
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(w.isShown());
}

TEST_F(StockAndTariffTest, StockDialog)
{
    RecordingForm dialog;
    EXPECT_EQ(fillStockItem({stockItem("3", "Cola", "2,50", "7", "01.05.2004")}, dialog, services), FillOutcome::Filled);
    // The ID is not among the writes, since the dialog has no control for it. The price goes
    // through the same number format as in the list.
    EXPECT_EQ(dialog.writes, (QList<QPair<QString, QVariant>>{{"txtStockName", "Cola"}, {"txtSinglePrice", "2,5"},
                                 {"txtDescription", "Dose 0,33 l"}, {"txtQuantity", "7"},
                                 {"txtInputDate", "01.05.2004"}}));

    // An item without a warehouse row is not found: nothing to edit.
    RecordingForm untouched;
    EXPECT_EQ(fillStockItem({}, untouched, services), FillOutcome::Empty);
    EXPECT_TRUE(untouched.writes.isEmpty());

    RecordingForm failed;
    prompter.answer(Answer::Ok);
    // The list shows a missing quantity as 0, but the dialog refuses it. The empty form afterwards
    // shows that the whole record is read before the first control is written, so a failure leaves
    // no half-filled dialog.
    EXPECT_EQ(fillStockItem({stockItem("3", "Cola", "2,50", "", "")}, failed, services), FillOutcome::Failed);
    EXPECT_TRUE(failed.writes.isEmpty());
    EXPECT_EQ(prompter.lastQuestion().text,
        QStringLiteral("Ein unbekannter Fehler ist während der Erstellung der Anzeige aufgetreten."));
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
}

// ---- special offers ---------------------------------------------------------------------------------------

QString offer(const QString& start, const QString& end, const QString& rate, const QString& file, const QString& active)
{
    // One offer fills one group of five controls: start, end, rate, file and the tick box.
    return record({start, end, rate, file, active});
}

// The place of an offer in the list decides its group: the first goes to the EveryDay controls,
// the second to the Mo controls. Times lose their seconds, "08:30:00" to "08:30", and an empty
// time becomes "00:00".
TEST_F(StockAndTariffTest, SpecialOfferGroups)
{
    RecordingForm dialog;
    const QStringList offers{offer("08:30:00", "", "1,5", "C:\\angebot.htm", "True"),
        offer("", "23:30:00", "0", "", "False")};
    EXPECT_EQ(fillSpecialOffer(offers, dialog, services), FillOutcome::Filled);
    EXPECT_EQ(dialog.writes,
        (QList<QPair<QString, QVariant>>{{"cboEveryDayStartTime", "08:30"}, {"cboEveryDayEndTime", "00:00"},
            {"txtEveryDayRate", "1,5"}, {"txtEveryDayFile", "C:\\angebot.htm"}, {"chkEveryDayActivate", true},
            {"cboMoStartTime", "00:00"}, {"cboMoEndTime", "23:30"}, {"txtMoRate", "0"}, {"txtMoFile", ""},
            {"chkMoActivate", false}}));
}

TEST_F(StockAndTariffTest, SpecialOffersBeyondTheEighthChangeNothing)
{
    QStringList offers;
    // The counter also serves as hour and rate, so the rate found in a group tells which offer
    // went there.
    for (int i = 0; i < 9; ++i)
        offers << offer(QStringLiteral("0%1:00:00").arg(i), "10:00:00", QString::number(i), "", "True");
    RecordingForm dialog;
    EXPECT_EQ(fillSpecialOffer(offers, dialog, services), FillOutcome::Filled);
    // Eight groups of five controls make 40 writes. The ninth offer has no group and is passed
    // over without a failure; the last group, So, holds rate 7 from the offer at index 7.
    EXPECT_EQ(dialog.writes.size(), 40);
    EXPECT_EQ(dialog.field(QStringLiteral("txtSoRate")).toString(), QStringLiteral("7"));
    EXPECT_EQ(dialog.writes.last().first, QStringLiteral("chkSoActivate"));
}

TEST_F(StockAndTariffTest, ASpecialOfferThatDoesNotReadStopsBeforeItsGroup)
{
    struct Case {
        const char* what;
        QString bad;
    };
    // Each of these fails as a whole record. The tick box value comes last in its record, yet a
    // bad one still keeps the four fields before it from being written.
    for (const Case& c : {Case{"active not a truth value", offer("08:00:00", "09:00:00", "1", "", "vielleicht")},
             Case{"start not a time", offer("halb neun", "09:00:00", "1", "", "True")},
             Case{"fewer than five fields", record({"08:00:00", "09:00:00", "1"})}}) {
        SCOPED_TRACE(c.what);
        RecordingForm dialog;
        prompter.answer(Answer::Ok);
        // A good offer goes first, so that the five writes below show both that earlier groups
        // stay and that nothing of the bad one is written.
        EXPECT_EQ(fillSpecialOffer({offer("", "", "1", "", "False"), c.bad}, dialog, services), FillOutcome::Failed);
        EXPECT_EQ(dialog.writes.size(), 5); // the first group only
        EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    }
}

// The outcome decides whether the window opens: Empty when no dialog is registered under the form
// name, Filled with one modal opening, Failed with a message and no opening.
TEST_F(StockAndTariffTest, SpecialOffersShowTheirWindowUnlessTheFillFailed)
{
    ListRenderers others(services);
    SalesRenderers renderers(others, services, screen);
    EXPECT_EQ(renderers.fillSpecialOffer({offer("", "", "1", "", "False")}), FillOutcome::Empty); // no dialog yet
    EXPECT_TRUE(screen.modal.isEmpty());

    RecordingForm dialog;
    screen.dialogs.insert(QStringLiteral("frmSpecialOffer"), &dialog);
    EXPECT_EQ(renderers.fillSpecialOffer({offer("", "", "1", "", "False")}), FillOutcome::Filled);
    EXPECT_EQ(screen.modal, QStringList{QStringLiteral("frmSpecialOffer")});

    // The list of modal windows grows with each opening, so it is emptied here to show that the
    // failed fill adds none.
    screen.modal.clear();
    prompter.answer(Answer::Ok);
    EXPECT_EQ(renderers.fillSpecialOffer({QStringLiteral("kaputt")}), FillOutcome::Failed);
    EXPECT_TRUE(screen.modal.isEmpty());
}

// ---- progressive rate -------------------------------------------------------------------------------------

TEST_F(StockAndTariffTest, PriceStepsInTheirOrderAndModal)
{
    bool closed = false;
    // This hook runs while the window is modal, so the flag is proof that the renderer went
    // through the modal opening.
    screen.onModal = [&] { closed = true; };
    // Two of the four steps are good, one has a time that is no number and one has no amount. The
    // steps keep this order; they are not sorted by time, as 30 comes before 7,5.
    renderProgressiveRate({record({"30", "2,5"}), record({"7,5", "1"}), record({"dreißig", "2"}),
                              record({"60", ""})},
        services, screen);
    EXPECT_TRUE(closed);
    EXPECT_EQ(screen.modal, QStringList{QStringLiteral("frmProgressiveRate")});
    // The window is still loaded after the modal run, so its grid can be read here.
    const ListModel& grid = windows.find(QStringLiteral("frmProgressiveRate"))->list();
    EXPECT_EQ(titles(grid), (QStringList{QStringLiteral("Zeit [Min]"), QStringLiteral("Betrag")}));
    EXPECT_EQ(widths(grid), (QList<int>{6000, 6000}));
    // The amount is shown as currency with two decimals, while the time is a plain number.
    EXPECT_EQ(rowTexts(grid, 0), (QStringList{QStringLiteral("30"), QStringLiteral("2,50 €")}));
    EXPECT_EQ(rowTexts(grid, 1), (QStringList{QStringLiteral("7,5"), QStringLiteral("1,00 €")}));
    // A step that does not read is not saved back with another step's values.
    EXPECT_EQ(rowTexts(grid, 2), (QStringList{QString(), QStringLiteral("2,00 €")}));
    EXPECT_EQ(rowTexts(grid, 3), (QStringList{QStringLiteral("60"), QString()}));
    EXPECT_EQ(grid.currentRow(), -1);
    // Steps that do not read raise no message; their empty cells are the only sign.
    EXPECT_TRUE(prompter.questions().isEmpty());
}

TEST_F(StockAndTariffTest, NoPriceStepsShowTheHeaderAlone)
{
    renderProgressiveRate({}, services, screen);
    // An empty list is a normal state here: the window still opens, with its titles and without a
    // message.
    EXPECT_EQ(screen.modal, QStringList{QStringLiteral("frmProgressiveRate")});
    EXPECT_EQ(windows.find(QStringLiteral("frmProgressiveRate"))->list().rowCount(), 0);
    EXPECT_TRUE(prompter.questions().isEmpty());
}

// ---- client configuration ---------------------------------------------------------------------------------

QString clientConfig(const QString& standard, const QString& shutDownAt, const QString& option,
    const QString& colorPrice)
{
    // Fifteen fields. The parameters stand at index 4, 5, 8 and 11, the ones whose conversion the
    // tests vary.
    return record({"C:\\disclaimer.htm", "True", "Preis: %p", "1,5", standard, shutDownAt, "Wir schliessen!", "True",
        option, "False", "Farbe", colorPrice, "Laser", "0,1", "True"});
}

TEST_F(StockAndTariffTest, ClientConfigurationInItsOrder)
{
    RecordingForm dialog;
    EXPECT_EQ(fillClientConfig(clientConfig("True", "23:30:00", "2", "0,125"), dialog), FillOutcome::Filled);
    // The writes follow the dialog and not strictly the record: both option buttons come from the
    // field at index 4, yet they are written before the fields at index 2 and 3. The page price
    // 0,125 is rounded to the even digit, 0,12.
    EXPECT_EQ(dialog.writes,
        (QList<QPair<QString, QVariant>>{{"txtDisclaimer", "C:\\disclaimer.htm"}, {"chkActivateDisclaimer", true},
            {"optStandard", true}, {"optAdvanced", false}, {"txtConfigString", "Preis: %p"},
            {"txtCalculationBase", "1,5"}, {"cboShutDownTime", "23:30"}, {"txtShutDownWarning", "Wir schliessen!"},
            {"chkAutoShutDown", true}, {"cboShutDownOption", "Restart"}, {"cboColorPrinter", "Farbe"},
            {"txtColorPagePrice", "0,12"}, {"cboBlackWhitePrinter", "Laser"}, {"txtBWPagePrice", "0,1"},
            {"chkActivatePrintManagement", true}, {"chkBookCallsOnly", false}}));
}

TEST_F(StockAndTariffTest, ClientConfigurationValues)
{
    struct Case {
        const char* what;
        QString config;
        QString control;
        QVariant value;
    };
    // An unknown number and an unreadable option end differently: "5" falls back to Shutdown,
    // while "x" counts as 0 and gives Logoff. An unreadable page price becomes "0", not an empty
    // text.
    const std::vector<Case> cases{
        {"option 0", clientConfig("True", "23:30:00", "0", "0,15"), "cboShutDownOption", "Logoff"},
        {"option 1", clientConfig("True", "23:30:00", "1", "0,15"), "cboShutDownOption", "Shutdown"},
        {"option 2", clientConfig("True", "23:30:00", "2", "0,15"), "cboShutDownOption", "Restart"},
        {"another option", clientConfig("True", "23:30:00", "5", "0,15"), "cboShutDownOption", "Shutdown"},
        {"option not a number counts as 0", clientConfig("True", "23:30:00", "x", "0,15"), "cboShutDownOption", "Logoff"},
        {"advanced display", clientConfig("False", "23:30:00", "0", "0,15"), "optAdvanced", true},
        {"page price", clientConfig("True", "23:30:00", "0", "0,15"), "txtColorPagePrice", "0,15"},
        {"page price half to even", clientConfig("True", "23:30:00", "0", "0,135"), "txtColorPagePrice", "0,14"},
        {"page price not a number", clientConfig("True", "23:30:00", "0", "gratis"), "txtColorPagePrice", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingForm dialog;
        fillClientConfig(c.config, dialog);
        EXPECT_EQ(dialog.field(c.control), c.value);
    }
    // A shutdown time that is not a time leaves the box as the window's loading left it.
    RecordingForm dialog;
    fillClientConfig(clientConfig("True", "bald", "0", "0,1"), dialog);
    // The check is on the missing write itself, since writing an empty time would also overwrite
    // what the box held.
    EXPECT_FALSE(dialog.values.contains(QStringLiteral("cboShutDownTime")));
    // Nothing disclaimed, nothing active.
    RecordingForm blank;
    // This record ends after two of its fifteen fields; the two it has are still written.
    fillClientConfig(record({"", "False"}), blank);
    EXPECT_EQ(blank.field(QStringLiteral("txtDisclaimer")), QString());
    EXPECT_EQ(blank.field(QStringLiteral("chkActivateDisclaimer")), false);
}

// Even an empty configuration counts as filled and opens the window, unlike a special offer that
// does not read.
TEST_F(StockAndTariffTest, ClientConfigurationWindowOpensInAnyCase)
{
    ListRenderers others(services);
    SalesRenderers renderers(others, services, screen);
    RecordingForm dialog;
    screen.dialogs.insert(QStringLiteral("frmClientConfig"), &dialog);
    EXPECT_EQ(renderers.fillClientConfig(QString()), FillOutcome::Filled);
    EXPECT_EQ(screen.modal, QStringList{QStringLiteral("frmClientConfig")});
}

} // namespace
} // namespace cafe::admin::test

namespace cafe::admin::test {
namespace {

// A list window closed by the user while its renderer lets events run is left alone, and the progress run ends.
TEST_F(StockAndTariffTest, ClosingAWindowWhileItIsFilledIsHarmless)
{
    struct Case {
        const char* form;
        std::function<void()> render;
    };
    QStringList items;
    QStringList payments;
    // Many rows are needed so that the renderers are still at work when the window goes.
    for (int i = 1; i <= 300; ++i) {
        items << stockItem(QString::number(i), QStringLiteral("Ware"), "1", "1", "");
        payments << record({QString::number(i), "1", "1", "A", "B", "1", "Bar", "", "0"});
    }
    ResultTable orders({QStringLiteral("ID"), QStringLiteral("UserID"), QStringLiteral("FirstName")});
    for (int i = 1; i <= 300; ++i)
        orders.appendRow({qint64(i), qint64(1), QStringLiteral("Max")});
    // The closures hold references to the tables above, which live until the end of the test.
    const std::vector<Case> cases{
        {"frmOrders", [&] { renderOrders(orders, services); }},
        {"frmPayments", [&] { renderPayments(payments, services, screen); }},
        {"frmStockItems", [&] { renderStockItems(items, services); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const QString form = QString::fromLatin1(c.form);
        windowWithCaption(form, QStringLiteral("Liste"));
        int runs = 0;
        onEvents = [&] {
            // The window goes during the second events run, so the renderer has already started
            // when it loses the window.
            if (++runs == 2)
                windows.unload(form);
        };
        screen.modal.clear();
        screen.pointer.clear();
        c.render();
        EXPECT_FALSE(windows.isLoaded(form));
        // Exactly two runs: once the window is gone the renderer lets no further events run. Going
        // on would mean writing to a window that is no longer loaded.
        EXPECT_EQ(runs, 2);
        EXPECT_TRUE(screen.modal.isEmpty());
        EXPECT_FALSE(progress.isBusy());
        EXPECT_FALSE(progress.isVisible());
        // A renderer may leave the pointer alone, which gives an empty list; one that changed it
        // must have switched it back last.
        EXPECT_TRUE(screen.pointer.isEmpty() || !screen.pointer.last());
    }
}

} // namespace
} // namespace cafe::admin::test
