#include "CounterDatabase.h"
#include "RegisteredDialogs.h"

#include "admin/core/ListWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "admin/lists/ComputersRenderer.h"
#include "admin/lists/PhoneNumbersRenderer.h"
#include "admin/lists/WorkstationGrid.h"
#include "admin/lists/tests/RenderFixture.h"
#include "admin/lists/OrdersOnDesk.h"
#include "admin/windows/CounterDialogs.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/FormDialog.h"
#include "admin/sales/PaymentMode.h"
#include "admin/windows/Pictures.h"
#include "admin/windows/ValueColumnFit.h"
#include "admin/windows/frmListWindow.h"
#include "admin/windows/frmMain.h"
#include "common/RecordString.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ModalWatch.h"
#include "testsupport/WaitFor.h"

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMap>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace cafe::admin {
namespace {

// The smallest screen a cafe's counter runs on.
constexpr QSize smallScreen(1024, 768);

// The dialog as it opens: neither its size nor the least size its layout allows passes the screen.
void expectFitsTheScreen(QWidget* dialog, const QString& formName)
{
    ASSERT_NE(dialog, nullptr) << formName.toStdString();
    dialog->show();
    QApplication::processEvents();
    for (const QSize size : {dialog->size(), dialog->minimumSizeHint(), dialog->minimumSize()}) {
        EXPECT_LE(size.width(), smallScreen.width()) << formName.toStdString();
        EXPECT_LE(size.height(), smallScreen.height()) << formName.toStdString();
    }
    dialog->hide();
}

class WindowSizeWindowTest : public test::CounterDatabaseTest {};

TEST_F(WindowSizeWindowTest, NoDialogOfTheCounterIsLargerThanA1024x768Screen)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    int seen = test::forEveryRegisteredDialog(counter, operations, expectFitsTheScreen);
    seen += test::forEveryListDialog(counter, expectFitsTheScreen);
    SalesScreen& screen = counter.salesScreen();
    OrdersOnDesk desk;
    std::unique_ptr<QDialog> order(screen.makeOrdersOnDesk(desk, &counter.window()));
    expectFitsTheScreen(order.get(), QStringLiteral("frmOrdersOnDesk"));
    order.reset();

    bool settings = false;
    cafe::test::whenModal<frmAppConfig>([&](frmAppConfig* dialog) {
        expectFitsTheScreen(dialog, QStringLiteral("frmAppConfig"));
        settings = true;
        dialog->reject();
    });
    counter.window().findChild<QAction*>(QStringLiteral("mnuApplication"))->trigger();
    EXPECT_TRUE(settings);
    EXPECT_GE(seen, 20) << "the registries hold the counter's dialogs";
}

// Every page of a dialog's tabs: a group box stands clear of the page's edge with its title.
void expectPagesLaidOut(QWidget* dialog, const QString& formName)
{
    if (!dialog)
        return;
    SCOPED_TRACE(formName.toStdString());
    dialog->show();
    for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>()) {
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            QApplication::processEvents();
            for (QGroupBox* group : tabs->widget(page)->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
                EXPECT_GE(group->x(), 4) << group->objectName().toStdString();
            if (qobject_cast<QGroupBox*>(tabs->widget(page)))
                ADD_FAILURE() << "page " << page << " is a group box flush with the page";
        }
    }
    dialog->hide();
}

TEST_F(WindowSizeWindowTest, EveryTabPageHoldsItsGroupClearOfTheEdge)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    test::forEveryRegisteredDialog(counter, operations, expectPagesLaidOut);
    bool settings = false;
    cafe::test::whenModal<frmAppConfig>([&](frmAppConfig* dialog) {
        expectPagesLaidOut(dialog, QStringLiteral("frmAppConfig"));
        settings = true;
        dialog->reject();
    });
    counter.window().findChild<QAction*>(QStringLiteral("mnuApplication"))->trigger();
    EXPECT_TRUE(settings);
}

// The header band of a dialog as it opens: its picture and hint stand clear of the top edge and show whole.
void expectHeaderWhole(QWidget* dialog, const QString& formName)
{
    if (!dialog)
        return;
    auto* picture = dialog->findChild<QLabel*>(QStringLiteral("PicTopic"));
    auto* hint = dialog->findChild<QLabel*>(QStringLiteral("lblMessage"));
    if (!picture || !hint || !picture->isVisibleTo(dialog))
        return;
    dialog->show();
    QApplication::processEvents();
    // Laid out afresh: what a hidden dialog's layout kept from an earlier text is not what the staff see.
    dialog->layout()->invalidate();
    dialog->layout()->activate();
    SCOPED_TRACE(formName.toStdString());
    // A picture strip of a few pixels spans the top edge on purpose; a picture beside the hint does not.
    if (picture->height() > 12) {
        EXPECT_GE(picture->mapTo(dialog, QPoint(0, 0)).y(), 4);
        EXPECT_GE(picture->height(), picture->sizeHint().height());
    }
    EXPECT_GE(hint->mapTo(dialog, QPoint(0, 0)).y(), 4);
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
    dialog->hide();
}

TEST_F(WindowSizeWindowTest, EveryHeaderBandShowsItsPictureAndHintClearOfTheTopEdge)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    int seen = 0;
    test::forEveryRegisteredDialog(counter, operations, [&seen](QWidget* dialog, const QString& formName) {
        if (dialog && dialog->findChild<QLabel*>(QStringLiteral("PicTopic")))
            ++seen;
        expectHeaderWhole(dialog, formName);
    });
    SalesScreen& screen = counter.salesScreen();
    OrdersOnDesk desk;
    std::unique_ptr<QDialog> order(screen.makeOrdersOnDesk(desk, &counter.window()));
    expectHeaderWhole(order.get(), QStringLiteral("frmOrdersOnDesk"));
    operations.operations().showSearch(QStringLiteral("User"));
    expectHeaderWhole(counter.window().findChild<QDialog*>(QStringLiteral("frmSearch")), QStringLiteral("frmSearch"));
    EXPECT_GE(seen, 10);
}

// A refusal told in the header of a dialog that shows: the dialog grows until the hint shows whole and no field,
// box or button below it is squeezed.
void expectRoomForARefusal(QWidget* widget, const QString& formName)
{
    auto* dialog = dynamic_cast<FormDialog*>(widget);
    auto* hint = dialog ? dialog->findChild<QLabel*>(QStringLiteral("lblMessage")) : nullptr;
    if (!hint || !hint->isVisibleTo(dialog))
        return;
    SCOPED_TRACE(formName.toStdString());
    dialog->show();
    test::settle();
    // As the presenter shows a refusal in its header.
    dialog->presenter().setField(QStringLiteral("lblMessage"), PaymentMode::selfPaymentText());
    test::settle();
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)
            || qobject_cast<QAbstractButton*>(w) || (qobject_cast<QLabel*>(w) && w != hint);
        if (control && w->isVisible() && !qobject_cast<QComboBox*>(w->parentWidget())) {
            EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->objectName().toStdString();
        }
    }
    dialog->hide();
}

TEST_F(WindowSizeWindowTest, ADialogGrowsToARefusalToldInItsHeader)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    bool payment = false;
    test::forEveryRegisteredDialog(counter, operations, [&payment](QWidget* dialog, const QString& formName) {
        payment = payment || (formName == QLatin1String("frmPaymentMode") && dialog);
        // The search stands in the work area at the size it is made for, and the account choice after a new
        // customer has its one text before it shows: their headers tell no refusal.
        if (formName != QLatin1String("frmSearch") && formName != QLatin1String("frmAccountCreation"))
            expectRoomForARefusal(dialog, formName);
    });
    EXPECT_TRUE(payment);
}

// A single-line field of a long text has the width of its dialog, so a usual value of it shows whole.
TEST_F(WindowSizeWindowTest, AFieldOfALongTextShowsAUsualValueWhole)
{
    const QMap<QString, std::pair<QString, QString>> cases{
        {QStringLiteral("frmClientConfig"),
            {QStringLiteral("txtShutDownWarning"), QStringLiteral("Der Computer wird in 5 Minuten Heruntergefahren")}},
        {QStringLiteral("frmNewScreenSaver"),
            {QStringLiteral("txtURL"), QStringLiteral("http://www.cafe-central.de/angebote/kaffee.html")}},
    };
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    int seen = 0;
    test::forEveryRegisteredDialog(counter, operations, [&](QWidget* dialog, const QString& formName) {
        if (!dialog || !cases.contains(formName))
            return;
        SCOPED_TRACE(formName.toStdString());
        ++seen;
        const auto& [name, value] = cases.value(formName);
        auto* field = dialog->findChild<QLineEdit*>(name);
        ASSERT_NE(field, nullptr);
        field->setText(value);
        // Its page chosen as the staff choose it, so the page shows its frame.
        for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>())
            for (int page = 0; page < tabs->count(); ++page)
                if (tabs->widget(page)->isAncestorOf(field))
                    tabs->setCurrentIndex(page);
        dialog->show();
        QApplication::processEvents();
        // The box's frame and margins besides the text.
        EXPECT_GE(field->width() - 10, field->fontMetrics().horizontalAdvance(value)) << field->width();
        dialog->hide();
    });
    EXPECT_EQ(seen, cases.size());
}

// A list whose texts need more than the width it opens at opens wider, as far as the work area goes, and shows them
// whole; a list of short texts opens at its usual width.
TEST_F(WindowSizeWindowTest, AListOpensWideEnoughForItsTextsWhereTheWorkAreaHasRoom)
{
    const QStringList customer{QStringLiteral("Maier-Lüdenscheidt"), QStringLiteral("Anna-Katharina"),
        QStringLiteral("Lindenallee 4a"), QStringLiteral("anna.maier-luedenscheidt@beispiel-provider.de"),
        QStringLiteral("http://www.anna-maier-fotografie.de/")};
    Database::open(path).exec(QStringLiteral("INSERT INTO Tbl_Users (LastName, FirstName, Street, EmailAddress, "
                                             "HomePage) VALUES (?, ?, ?, ?, ?)"),
        {customer[0], customer[1], customer[2], customer[3], customer[4]});
    Database::open(path).exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName) VALUES ('PC1')"));
    CounterMain counter(prompter, data, clock);
    counter.start();
    counter.window().resize(1280, 900);
    counter.window().show();
    QMdiArea* area = counter.window().mdiArea();
    const auto opened = [&](void (modGeneral::*show)(), const char* form) -> QMdiSubWindow* {
        (counter.general().*show)();
        test::settle();
        QMdiSubWindow* sub = area->activeSubWindow();
        return sub && sub->widget()->objectName() == QLatin1String(form) ? sub : nullptr;
    };

    QMdiSubWindow* users = opened(&modGeneral::showAllUsers, "frmUsers");
    ASSERT_NE(users, nullptr);
    EXPECT_GT(users->width(), 900);
    EXPECT_TRUE(area->viewport()->rect().contains(users->geometry()));
    auto* grid = users->widget()->findChild<QTableView*>();
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString text = grid->model()->index(0, c).data().toString();
        if (customer.contains(text)) {
            EXPECT_GE(grid->columnWidth(c), grid->fontMetrics().horizontalAdvance(text)) << text.toStdString();
        }
    }

    QMdiSubWindow* computers = opened(&modGeneral::showAllComputers, "frmComputers");
    ASSERT_NE(computers, nullptr);
    EXPECT_EQ(computers->width(), 900);
    prompter.expectEmpty();
}

TEST_F(WindowSizeWindowTest, TheSearchOpensInTheWorkAreaAtTheSizeItIsMadeFor)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    operations.operations().showSearch(QStringLiteral("User"));
    auto* search = counter.window().findChild<QDialog*>(QStringLiteral("frmSearch"));
    ASSERT_NE(search, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(search->size(), QSize(680, 560));
}

TEST(ColumnShareTest, TheRoomGoesToTheNarrowestNeedsFirstAndWhatIsLeftToTheLastColumn)
{
    const struct {
        QList<int> least;
        QList<int> wanted;
        int room;
        QList<int> widths;
    } cases[] = {
        {{50, 50, 50}, {50, 120, 50}, 400, {50, 120, 230}},   // room for all: the last takes the rest
        {{50, 50, 50}, {90, 200, 50}, 250, {90, 110, 50}},    // the smaller need whole, the rest to the larger
        {{50, 50, 50}, {150, 150, 50}, 210, {80, 80, 50}},    // too little: shared evenly
        {{100, 100}, {300, 100}, 150, {100, 100}},            // no room: the least widths, past the edge
        {{40, 30}, {40, 200}, 300, {40, 260}},                // the last wants more than it gets from its need
        {{}, {}, 300, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueColumnFit::share(c.least, c.wanted, c.room), c.widths) << c.room;
}

// A list whose given widths leave a text cut takes the room from columns of shorter texts, and gives it back as far
// as the cut ones leave any; a list that fits keeps the given widths.
TEST(ColumnShareTest, ColumnsOfShortTextsMakeRoomForACutOne)
{
    const struct {
        QList<int> least;
        QList<int> content;
        int room;
        QList<int> widths;
    } cases[] = {
        {{100, 100, 100}, {40, 100, 60}, 300, {100, 100, 100}},   // all whole: as given
        {{100, 100, 100}, {40, 180, 60}, 300, {50, 180, 70}},     // the cut one whole, what is left shared back
        {{100, 100, 100}, {40, 140, 60}, 300, {70, 140, 90}},     // more left: shared back evenly
        {{100, 100, 100}, {90, 400, 95}, 300, {90, 115, 95}},     // too little: all the short ones give
        {{100, 100}, {20, 300}, 500, {100, 400}},                 // room enough without giving anything
        {{100, 100, 100}, {40, 60, 50}, 200, {57, 76, 67}},       // none cut but past the room: the short ones give
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueColumnFit::fit(c.least, c.content, c.room), c.widths) << c.room;
}

TEST(ColumnShareTest, AListWithRoomShowsItsWidestTextsAndHeadingsWhole)
{
    test::testApp();
    cafe::test::LocaleGuard locale{"de_DE"};
    ListWindow window(QStringLiteral("frmUsers"));
    // Narrow given widths (300 twips: 20 px), as a list gives its text columns.
    window.list().setColumns({{QStringLiteral("Name"), 300}, {QStringLiteral("Geb. Datum"), 300},
        {QStringLiteral("Land"), 300}, {QStringLiteral("E-Mail"), 300}});
    const QStringList rows[] = {
        {QStringLiteral("Anna"), QStringLiteral("12.04.1985"), QStringLiteral("Deutschland"), QStringLiteral("a@b.de")},
        {QStringLiteral("Ben"), QStringLiteral("01.09.1990"), QStringLiteral("Österreich"),
            QStringLiteral("kunde1@example.org")},
    };
    window.list().setSource([&](int row, int column) { return Cell{rows[row].at(column)}; });
    window.list().setWrittenRows(2);
    frmListWindow widget(window);
    widget.resize(900, 300);
    widget.show();
    QApplication::processEvents();
    QTableView* list = widget.list();
    const QFontMetrics metrics = list->fontMetrics();
    for (const auto& [column, text] : {std::pair{0, QStringLiteral("Anna")}, std::pair{2, QStringLiteral("Deutschland")},
             std::pair{3, QStringLiteral("kunde1@example.org")}})
        EXPECT_GT(list->columnWidth(column), metrics.horizontalAdvance(text)) << column;
    // The heading of a narrow date column too.
    EXPECT_GE(list->columnWidth(1), list->horizontalHeader()->sectionSizeHint(1));
    // The last column reaches the list's right edge.
    int total = 0;
    for (int c = 0; c < 4; ++c)
        total += list->columnWidth(c);
    EXPECT_EQ(total, list->viewport()->width());

    // With little room a text column gets what there is, a date column still its whole date.
    widget.resize(120, 300);
    QApplication::processEvents();
    EXPECT_LT(list->columnWidth(3), metrics.horizontalAdvance(QStringLiteral("kunde1@example.org")));
    EXPECT_GE(list->columnWidth(1), metrics.horizontalAdvance(QStringLiteral("12.04.1985")));
}

TEST(ColumnShareTest, AHiddenDateColumnShownLaterGetsItsWholeDate)
{
    test::testApp();
    cafe::test::LocaleGuard locale{"de_DE"};
    ListWindow window(QStringLiteral("frmUsers"));
    window.list().setColumns({{QStringLiteral("Name"), 300}, {QStringLiteral("Geb. Datum"), 0}});
    window.list().setSource([](int row, int column) {
        return Cell{column == 0 ? QStringLiteral("Kundin mit einem recht langen Namen %1").arg(row)
                                : QStringLiteral("12.04.1985 10:00:00")};
    });
    window.list().setWrittenRows(3);
    frmListWindow widget(window);
    widget.resize(200, 300);
    widget.show();
    QApplication::processEvents();
    window.list().setColumnWidth(1, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !widget.isFitting(); }, cafe::test::ProgramWaitMs));
    QTableView* list = widget.list();
    EXPECT_FALSE(list->isColumnHidden(1));
    EXPECT_LT(list->columnWidth(0), list->fontMetrics().horizontalAdvance(QStringLiteral("Kundin mit einem recht")));
    EXPECT_GE(list->columnWidth(1), list->fontMetrics().horizontalAdvance(QStringLiteral("12.04.1985 10:00:00")));
}

// A list filled again while its window is open: the window measures the texts the render wrote, not the rows it
// had not reached yet, and widens the column whose text is cut.
class OpenListFillTest : public test::RenderFixture {};

TEST_F(OpenListFillTest, AListFilledWhileItsWindowIsOpenWidensForTheTextsItShows)
{
    test::testApp();
    const QString longText = QStringLiteral("Intel Core i9-13900K mit 24 Kernen und 32 Threads");
    struct Case {
        const char* form;
        int column;
        std::function<void(int longRow)> render;
    };
    const Case cases[] = {
        {"frmComputers", ComputerColumns::Processor,
            [&](int longRow) {
                QStringList records;
                for (int i = 1; i <= 30; ++i)
                    records << RecordString::join({QString::number(i), QStringLiteral("PC%1").arg(i),
                        i == longRow ? longText : QStringLiteral("x86"), QStringLiteral("3 GHz"),
                        QStringLiteral("8 GB"), QStringLiteral("256 GB"), QStringLiteral("True")});
                renderComputers(records, services);
            }},
        {"frmPhoneNumbers", PhoneNumberColumns::Description,
            [&](int longRow) {
                QStringList records;
                for (int i = 1; i <= 30; ++i)
                    records << RecordString::join({QString::number(i), QStringLiteral("0049%1").arg(i),
                        QStringLiteral("0,1"), QStringLiteral("0,05"),
                        i == longRow ? longText : QStringLiteral("Festnetz %1").arg(i)});
                renderPhoneNumbers(records, services);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        frmListWindow widget(windows.window(QString::fromLatin1(c.form)));
        widget.resize(1000, 400);
        widget.show();
        QApplication::processEvents();
        for (const int longRow : {3, 25}) {
            c.render(longRow);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !widget.isFitting(); }, cafe::test::ProgramWaitMs));
            QApplication::processEvents();
            EXPECT_GE(widget.list()->columnWidth(c.column), widget.list()->fontMetrics().horizontalAdvance(longText))
                << "long text in row " << longRow;
        }
    }
}

// Rows deleted above the rows still to be measured: the rows below move up and are measured all the same.
TEST_F(OpenListFillTest, RowsDeletedWhileALongListIsMeasuredLeaveNoRowBelowUnmeasured)
{
    test::testApp();
    const QString longText = QStringLiteral("Mobilfunk Ausland Sondertarif Nacht und Wochenende");
    const int rows = 20000;
    const int deletedRows = 10000;
    frmListWindow widget(windows.window(QStringLiteral("frmPhoneNumbers")));
    widget.resize(1000, 400);
    widget.show();
    QApplication::processEvents();
    QStringList records;
    for (int i = 0; i < rows; ++i)
        records << RecordString::join({QString::number(i + 1), QStringLiteral("0049%1").arg(i), QStringLiteral("0,1"),
            QStringLiteral("0,05"), i == deletedRows ? longText : QStringLiteral("Festnetz")});
    renderPhoneNumbers(records, services);
    ASSERT_TRUE(widget.isFitting());
    QList<int> top;
    for (int row = 0; row < deletedRows; ++row)
        top << row;
    windows.window(QStringLiteral("frmPhoneNumbers")).list().removeRows(top);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !widget.isFitting(); }, cafe::test::ProgramWaitMs));
    QApplication::processEvents();
    EXPECT_GE(widget.list()->columnWidth(PhoneNumberColumns::Description),
        widget.list()->fontMetrics().horizontalAdvance(longText));
}

} // namespace
} // namespace cafe::admin
