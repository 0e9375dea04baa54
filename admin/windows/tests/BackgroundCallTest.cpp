#include "admin/core/BackgroundCall.h"
#include "admin/core/ListWindow.h"
#include "admin/core/MainWindow.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/tests/OperationsSupport.h"
#include "admin/sales/PaymentMode.h"
#include "admin/windows/CallWaitOverlay.h"
#include "admin/windows/CounterDialogs.h"
#include "admin/windows/frmPaymentMode.h"
#include "admin/windows/ValueColumnFit.h"
#include "admin/windows/frmListWindow.h"
#include "common/Regional.h"
#include "CounterDatabase.h"
#include "platform/Database.h"
#include "platform/EngineError.h"
#include "platform/ObjectFactory.h"
#include "platform/StatementObserver.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ScriptedPrompter.h"
#include "testsupport/WaitFor.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSemaphore>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

// Statements run on another thread than the window's wait for the gate.
QSemaphore* g_gate = nullptr;
std::atomic<int> g_offThread{0};
void holdOffThread(const QString&, const QVariantList&)
{
    if (g_gate && QThread::currentThread() != QCoreApplication::instance()->thread()) {
        ++g_offThread;
        g_gate->acquire();
    }
}

QStringList texts(const ResultTable& t)
{
    QStringList all;
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < t.columnCount(); ++c)
            all << Regional::valueText(t.value(r, c));
    return all;
}

// Customer 1 and computer 1, which orders name.
void insertCustomerAndComputer(Database& db)
{
    db.exec(QStringLiteral("INSERT INTO Tbl_Users (FirstName, LastName) VALUES ('Anna', 'Muster')"));
    db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Enabled) VALUES ('PC01', ?)"), {true});
}

class BackgroundCallTest : public test::CounterDatabaseTest {
protected:
    // Runs `read` with every statement off the window's thread held until the window's event loop has turned.
    static void expectOnTheWorker(const std::function<void()>& read)
    {
        QSemaphore gate;
        g_gate = &gate;
        g_offThread = 0;
        StatementObserver::set(holdOffThread);
        bool turnedWhileReading = false;
        QTimer::singleShot(0, [&] {
            turnedWhileReading = BackgroundCall::isRunning();
            gate.release(1000);
        });
        read();
        StatementObserver::set(nullptr);
        g_gate = nullptr;
        QCoreApplication::processEvents(); // a read in place left the timer behind

        EXPECT_TRUE(turnedWhileReading);
        EXPECT_GT(g_offThread.load(), 0);
        EXPECT_FALSE(BackgroundCall::isRunning());
    }
};

// The read runs on the worker: the window's timers run meanwhile, and the rows arrive as a read on the window's
// own thread gives them.
TEST_F(BackgroundCallTest, AListReadLetsTheEventLoopTurnAndDeliversTheSameRows)
{
    Database db = Database::open(path);
    insertCustomerAndComputer(db);
    for (int i = 0; i < 300; ++i)
        db.exec(QStringLiteral("INSERT INTO Tbl_Orders (UserID, ComputerID, EmployeeID, TotalPrice, Done, Payed, "
                               "DatePlaced) VALUES (?, ?, 1, ?, FALSE, FALSE, ?)"),
            {i % 2, i % 2, 0.5 * i, QDateTime(QDate(2004, 5, 13), QTime(9, 0)).addSecs(61 * i)});
    ResultTable direct;
    ObjectFactory::createDataAccess(modDataAccess::progId())->getAllOrders(path, 0, direct);
    ASSERT_EQ(direct.rowCount(), 300);

    ResultTable read;
    expectOnTheWorker([&] { data.dbGetAllOrders(read); });
    EXPECT_EQ(read.columnNames(), direct.columnNames());
    EXPECT_EQ(texts(read), texts(direct));
}

#ifdef __GLIBC__
long residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLong() * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

// The worker keeps what its reads free for its next read without a setting of malloc's that reaches every thread:
// another thread that takes and frees 150 MB in small blocks and then waits keeps no more than one heap's worth.
TEST_F(BackgroundCallTest, TheWorkersReadsLeaveOtherThreadsNoMemoryOfTheirOwnToKeep)
{
    ResultTable read;
    BackgroundCall::run([&] { data.dbGetAllOrders(read); });
    const long before = residentMegabytes();
    std::atomic<bool> freed{false};
    std::atomic<bool> leave{false};
    std::thread other([&] {
        {
            std::vector<std::unique_ptr<char[]>> blocks;
            for (int i = 0; i < 150 * 1024; ++i) {
                blocks.emplace_back(new char[1000]);
                std::memset(blocks.back().get(), i, 1000);
            }
        }
        freed = true;
        while (!leave)
            QThread::msleep(1);
    });
    while (!freed)
        QThread::msleep(1);
    const long kept = residentMegabytes() - before;
    leave = true;
    other.join();
    EXPECT_LT(kept, 100) << "MB kept by a thread that freed 150 MB";
}
#endif

// A search over many customers reads on the worker too, and finds what a search in place finds.
TEST_F(BackgroundCallTest, ACustomerSearchLetsTheEventLoopTurnAndFindsTheSameCustomers)
{
    Database db = Database::open(path);
    for (const char* name : {"Meier", "Müller", "Berg", "mann"})
        db.exec(QStringLiteral("INSERT INTO Tbl_Users (FirstName, LastName) VALUES ('Anna', ?)"),
            {QString::fromUtf8(name)});
    const QStringList direct = ObjectFactory::createDataAccess(modDataAccess::progId())
                                   ->getUserByFirstAndLastName(path, QStringLiteral("M"), QString());
    ASSERT_EQ(direct.size(), 3);

    std::optional<QStringList> found;
    expectOnTheWorker([&] { found = data.dbSearchUsers(QStringLiteral("M"), QString()); });
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, direct);
}

// While a call runs nothing the user does reaches a window: a click is refused and the close box keeps the
// window; afterwards both work again. A failure on the worker reaches the caller.
TEST_F(BackgroundCallTest, InputAndCloseRequestsDuringACallAreRefusedAndFailuresReachTheCaller)
{
    QPushButton button(QStringLiteral("Löschen"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.show();
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button, cafe::test::ProgramWaitMs));

    QSemaphore gate;
    bool closed = true;
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::keyClick(&button, Qt::Key_Space);
        closed = other.close();
        gate.release();
    });
    BackgroundCall::run([&] { gate.acquire(); });
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(other.isVisible());

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(other.close());

    try {
        BackgroundCall::run([] { throw EngineError(70, QStringLiteral("Zugriff verweigert")); });
        ADD_FAILURE() << "no failure";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.number(), 70);
        EXPECT_EQ(e.text(), QStringLiteral("Zugriff verweigert"));
    }
}

// The wait line of a call paced by the counter's clock: nothing for the first half second but the OK gone off, then
// the seconds waited, each second anew, above OK and "Abbrechen" at the dialog's foot; once the call is done the
// line goes and the OK is back.
TEST(CallWaitOverlayTest, TheWaitLineFollowsTheCountersClock)
{
    test::testApp();
    cafe::test::ManualClock clock;
    CallWaitOverlay overlay(clock);
    QDialog dialog;
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), &dialog);
    ok->setGeometry(310, 168, 82, 26);
    cancel->setGeometry(222, 168, 82, 26);
    dialog.resize(400, 200);
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, cafe::test::ProgramWaitMs));
    const auto line = [&]() -> std::string {
        const auto* label = dialog.findChild<QLabel*>(QStringLiteral("lblDatabaseWait"));
        return label && label->isVisible() ? label->text().toStdString() : "";
    };
    using namespace std::chrono_literals;
    const struct {
        std::chrono::milliseconds after;
        const char* shown;
    } steps[] = {
        {0ms, ""},
        {499ms, ""},
        {1ms, "Warte auf die Datenbank … 0 s"},
        {999ms, "Warte auf die Datenbank … 0 s"},
        {1ms, "Warte auf die Datenbank … 1 s"},
        {1000ms, "Warte auf die Datenbank … 2 s"},
        {7000ms, "Warte auf die Datenbank … 9 s"},
    };
    QSemaphore gate;
    std::vector<std::string> seen;
    bool okOff = true;
    bool buttonsClear = true;
    bool inside = true;
    QTimer::singleShot(0, [&] {
        for (const auto& step : steps) {
            clock.advance(step.after);
            seen.push_back(line());
            okOff = okOff && !ok->isEnabled();
            if (const auto* label = dialog.findChild<QLabel*>(QStringLiteral("lblDatabaseWait"));
                label && label->isVisible()) {
                buttonsClear = buttonsClear && !label->geometry().intersects(ok->geometry())
                    && !label->geometry().intersects(cancel->geometry());
                inside = inside && dialog.rect().contains(label->geometry());
            }
        }
        gate.release();
    });
    BackgroundCall::run([&] { gate.acquire(); });
    ASSERT_EQ(seen.size(), std::size(steps));
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], steps[i].shown) << "step " << i;
    EXPECT_TRUE(okOff);
    EXPECT_TRUE(buttonsClear) << "the line covers a button";
    EXPECT_TRUE(inside);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(line(), "");
    EXPECT_EQ(dialog.size(), QSize(400, 200)) << "the window has its size back";
    EXPECT_EQ(clock.runningTimers(), 0);
}

// Where each visible widget of a window stands in it, the wait line aside.
QHash<const QWidget*, QRect> placesIn(const QWidget& window)
{
    QHash<const QWidget*, QRect> places;
    for (const QWidget* w : window.findChildren<QWidget*>())
        if (w->isVisible() && w->window() == &window && w->objectName() != QLatin1String("lblDatabaseWait"))
            places.insert(w, QRect(w->mapTo(&window, QPoint()), w->size()));
    return places;
}

// The wait line stands in a strip of its own at the window's foot: it covers no control of the window (nor any
// frame or label), every control keeps its place and size and shows whole, and once the call is done the window
// has its size back. A laid out dialog that may be resized (the payment), one of a fixed size, and one at the screen's
// foot, which goes up for the line and back down after it.
TEST(CallWaitOverlayTest, TheWaitLineCoversNothingOfTheWindowThatGetsItsSizeBack)
{
    test::testApp();
    cafe::test::ManualClock clock;
    cafe::test::ScriptedPrompter prompter;
    modDataAccess data(prompter);
    test::RecordingPanels panels;
    test::RecordingDialogs registry;
    PaymentMode payment({prompter, panels, &registry}, data, {});
    payment.setAction(QStringLiteral("PayAccount"));
    payment.setItems(QStringLiteral("txtPaymentMode"), {QStringLiteral("Bar"), QStringLiteral("Karte")});
    const struct {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
        bool atScreenFoot;
    } windows[] = {
        {"payment", [&] { return std::make_unique<frmPaymentMode>(payment); }, false},
        {"cafe information", [&] { return std::make_unique<frmCafeInformation>(panels, prompter); }, false},
        {"payment at the screen's foot", [&] { return std::make_unique<frmPaymentMode>(payment); }, true},
    };
    CallWaitOverlay overlay(clock);
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        const std::unique_ptr<QDialog> dialog = w.make();
        dialog->show();
        QApplication::setActiveWindow(dialog.get()); // the offscreen platform activates nothing itself
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), cafe::test::ProgramWaitMs));
        test::settle();
        const QRect area = dialog->screen()->availableGeometry();
        if (w.atScreenFoot)
            dialog->move(dialog->x(), area.bottom() + 1 - dialog->frameGeometry().height());
        const QPoint at = dialog->pos();
        const QSize size = dialog->size();
        const QHash<const QWidget*, QRect> before = placesIn(*dialog);
        QRect line;
        QRect room;
        QRect frame;
        QHash<const QWidget*, QRect> during;
        QSemaphore gate;
        QTimer::singleShot(0, [&] {
            clock.advance(std::chrono::milliseconds(2500));
            QCoreApplication::processEvents(); // what the window lays out once it shows the line
            if (const auto* label = dialog->findChild<QLabel*>(QStringLiteral("lblDatabaseWait"));
                label && label->isVisible())
                line = label->geometry();
            room = dialog->rect();
            frame = dialog->frameGeometry();
            during = placesIn(*dialog);
            gate.release();
        });
        BackgroundCall::run([&] { gate.acquire(); });
        ASSERT_FALSE(line.isNull()) << "no wait line";
        EXPECT_TRUE(room.contains(line)) << "the line is cut";
        EXPECT_TRUE(area.contains(frame)) << "the window passes the screen's foot";
        for (auto at = during.cbegin(); at != during.cend(); ++at)
            EXPECT_FALSE(at.value().intersects(line)) << "the line covers " << at.key()->objectName().toStdString()
                                                      << " (" << at.key()->metaObject()->className() << ")";
        EXPECT_EQ(during, before) << "the controls moved while the line showed";
        test::settle();
        EXPECT_EQ(dialog->size(), size) << "the window has its size back";
        EXPECT_EQ(dialog->pos(), at) << "and its place";
        EXPECT_EQ(placesIn(*dialog), before);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("lblDatabaseWait")), nullptr);
    }
}

// The order timer's poll reads on the worker and holds nothing back: while its read waits, the staff's typing
// reaches the window and no call counts as running; the count shows once the read is through.
TEST_F(BackgroundCallTest, TheOrderPollReadsOnTheWorkerWhileTheStaffTypeOn)
{
    Database db = Database::open(path);
    insertCustomerAndComputer(db);
    for (int i = 0; i < 3; ++i)
        db.exec(QStringLiteral("INSERT INTO Tbl_Orders (UserID, ComputerID, EmployeeID, TotalPrice, Done, Payed) "
                               "VALUES (1, 1, 1, 2.5, FALSE, ?)"),
            {i == 2});
    MainWindow main(clock, prompter, data);
    int polled = 0;
    QObject::connect(&main, &MainWindow::ordersPolled, [&] { ++polled; });
    QLineEdit box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, cafe::test::ProgramWaitMs));

    QSemaphore gate;
    g_gate = &gate;
    g_offThread = 0;
    StatementObserver::set(holdOffThread);
    main.TimerOrders_Timer();
    ASSERT_TRUE(cafe::test::waitFor([] { return g_offThread.load() > 0; }, cafe::test::ProgramWaitMs));
    EXPECT_FALSE(BackgroundCall::isRunning());
    QTest::keyClicks(&box, QStringLiteral("Cola"));
    EXPECT_EQ(box.text(), QStringLiteral("Cola"));
    EXPECT_EQ(polled, 0);
    EXPECT_EQ(main.txtQueue(), QStringLiteral("Offen: 0"));
    main.TimerOrders_Timer(); // a tick while the read runs starts no second one
    gate.release(1000);

    ASSERT_TRUE(cafe::test::waitFor([&] { return polled > 0; }, cafe::test::ProgramWaitMs));
    StatementObserver::set(nullptr);
    g_gate = nullptr;
    EXPECT_EQ(polled, 1);
    EXPECT_EQ(main.txtQueue(), QStringLiteral("Offen: 2"));
    EXPECT_TRUE(main.TimerBlink().isEnabled());
    prompter.expectEmpty();
}

// A poll whose answer comes while a call waits shows its failure once the call is done, where the box can take
// its answer; a poll answered after the staff opened the open orders leaves the notice quiet.
TEST_F(BackgroundCallTest, APollsAnswerWaitsForTheRunningCallAndComesBeforeAnAcknowledgement)
{
    ModGlobal::setLoggedInSecurityLevel(32); // may not read orders
    MainWindow main(clock, prompter, data);
    int polled = 0;
    QObject::connect(&main, &MainWindow::ordersPolled, [&] { ++polled; });
    QSemaphore gate;
    g_gate = &gate;
    StatementObserver::set(holdOffThread);
    main.TimerOrders_Timer();
    prompter.answer(Answer::Ok);
    QTimer::singleShot(0, [&] { gate.release(1000); });
    BackgroundCall::run([&] {}); // queued behind the poll's read
    StatementObserver::set(nullptr);
    g_gate = nullptr;
    EXPECT_EQ(polled, 0);
    EXPECT_TRUE(prompter.questions().isEmpty());
    ASSERT_TRUE(cafe::test::waitFor([&] { return polled > 0; }, cafe::test::ProgramWaitMs));
    ASSERT_EQ(prompter.questions().size(), 1);
    EXPECT_EQ(prompter.questions().first().icon, Icon::Critical);
    EXPECT_EQ(main.txtQueue(), QStringLiteral("Offen: ?"));

    ModGlobal::setLoggedInSecurityLevel(0);
    Database db = Database::open(path);
    insertCustomerAndComputer(db);
    db.exec(QStringLiteral("INSERT INTO Tbl_Orders (UserID, ComputerID, EmployeeID, TotalPrice, Done, Payed) "
                           "VALUES (1, 1, 1, 2.5, FALSE, FALSE)"));
    main.TimerOrders_Timer();
    main.picOrderStatus_Click();
    ASSERT_TRUE(cafe::test::waitFor([&] { return polled > 1; }, cafe::test::ProgramWaitMs));
    EXPECT_EQ(main.txtQueue(), QStringLiteral("Offen: 1"));
    EXPECT_FALSE(main.TimerBlink().isEnabled());
    main.TimerOrders_Timer();
    ASSERT_TRUE(cafe::test::waitFor([&] { return polled > 2; }, cafe::test::ProgramWaitMs));
    EXPECT_TRUE(main.TimerBlink().isEnabled());
    prompter.expectEmpty();
}

// A cafe-load tick that comes while a call waits reads and reports once the call is done: a box opened while the
// input is held could take no answer.
TEST_F(BackgroundCallTest, ACafeLoadTickDuringACallReportsOnceTheCallIsDone)
{
    MainWindow main(clock, prompter, data);
    ModGlobal::setDataBasePath(m_dir.filePath(QStringLiteral("weg/Cafe.db"))); // the rate cannot be read
    prompter.answer(Answer::Ok);
    qsizetype duringTheCall = -1;
    QSemaphore gate;
    QTimer::singleShot(0, [&] {
        main.TimerCafeLoad_Timer();
        duringTheCall = prompter.questions().size();
        gate.release();
    });
    BackgroundCall::run([&] { gate.acquire(); });
    EXPECT_EQ(duringTheCall, 0);
    ASSERT_TRUE(cafe::test::waitFor([&] { return !prompter.questions().isEmpty(); }, cafe::test::ProgramWaitMs));
    EXPECT_EQ(prompter.questions().last().text, modDataAccess::unknownErrorText());
    prompter.expectEmpty();
}

// A long list is measured in slices; once they are through, the widest amount, far down the list, and the widest
// date have set their columns' least widths.
TEST_F(BackgroundCallTest, TheColumnFitOfALongListKeepsItsWidestDateAndAmount)
{
    constexpr int rows = 20000;
    const QString widestAmount = Regional::currencyText(-1234567.89);
    const QString widestDate = Regional::dateText(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)));
    ListWindow window(QStringLiteral("frmPayments"));
    window.list().setColumns({{QStringLiteral("Datum"), 300}, {QStringLiteral("Betrag"), 300},
        {QStringLiteral("Name"), 300}});
    window.list().setSource([&](int row, int column) {
        Cell cell;
        if (column == 0)
            cell.text = row == rows - 2 ? widestDate : Regional::dateText(QDateTime(QDate(2004, 1, 1), QTime(1, 1, 1)));
        else if (column == 1)
            cell.text = row == rows - 1 ? widestAmount : Regional::currencyText(row % 100);
        else
            cell.text = QStringLiteral("Kunde %1").arg(row);
        return cell;
    });
    window.list().setWrittenRows(rows);

    frmListWindow widget(window);
    EXPECT_TRUE(widget.isFitting()); // the window is up before every row is measured
    ASSERT_TRUE(QTest::qWaitFor([&] { return !widget.isFitting(); }, cafe::test::ProgramWaitMs));
    QCoreApplication::processEvents();
    const QFontMetrics metrics = widget.list()->fontMetrics();
    EXPECT_GE(widget.list()->columnWidth(0), metrics.horizontalAdvance(widestDate));
    EXPECT_GE(widget.list()->columnWidth(1), metrics.horizontalAdvance(widestAmount));

    // The same through the fit alone: slices of a few cells end where one pass over every row ends.
    QStandardItemModel model(rows / 10, 2);
    for (int r = 0; r < model.rowCount(); ++r) {
        model.setItem(r, 0, new QStandardItem(window.list().cell(r, 0).text));
        model.setItem(r, 1, new QStandardItem(window.list().cell(r * 10 + 9, 1).text));
    }
    model.item(model.rowCount() - 1, 1)->setText(widestAmount);
    ValueColumnFit sliced;
    sliced.reset(2);
    sliced.addRows(0, model.rowCount() - 1);
    int slices = 0;
    while (sliced.takeSome(model, metrics, 6, 50))
        ++slices;
    EXPECT_GT(slices, 10);
    ValueColumnFit whole;
    whole.reset(2);
    whole.takeRows(model, 0, model.rowCount() - 1, metrics, 6);
    EXPECT_EQ(sliced.minimumWidth(1), metrics.horizontalAdvance(widestAmount) + 6);
    EXPECT_EQ(sliced.minimumWidth(0), whole.minimumWidth(0));
    EXPECT_EQ(sliced.minimumWidth(1), whole.minimumWidth(1));
}

// While the worker runs a call the fit of a long list waits, since its slices would only slow the call down on a
// busy machine; it measures on once the call is done.
TEST_F(BackgroundCallTest, TheColumnFitOfALongListWaitsWhileTheWorkerRunsACall)
{
    constexpr int rows = 20000;
    constexpr int widestRow = 5000;
    const QString widestAmount = Regional::currencyText(-1234567.89);
    ListWindow window(QStringLiteral("frmPayments"));
    window.list().setColumns({{QStringLiteral("Betrag"), 300}, {QStringLiteral("Name"), 300}});
    window.list().setSource([&](int row, int column) {
        if (column == 1)
            return Cell{QStringLiteral("Kunde %1").arg(row)};
        return Cell{row == widestRow ? widestAmount : Regional::currencyText(row % 100)};
    });
    window.list().setWrittenRows(rows);
    frmListWindow widget(window);
    const int widest = widget.list()->fontMetrics().horizontalAdvance(widestAmount);

    // The event loop turns many times during the call, each time as a slice would have.
    constexpr int turns = 100;
    int turned = 0;
    int widestDuringCall = 0;
    QSemaphore enough;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        widestDuringCall = std::max(widestDuringCall, widget.list()->columnWidth(0));
        if (++turned == turns)
            enough.release();
    });
    turn.start();
    bool turnedEnough = false;
    BackgroundCall::run([&] { turnedEnough = enough.tryAcquire(1, cafe::test::ProgramWaitMs); });
    turn.stop();
    ASSERT_TRUE(turnedEnough);
    EXPECT_LT(widestDuringCall, widest);
    EXPECT_TRUE(widget.isFitting());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !widget.isFitting(); }, cafe::test::ProgramWaitMs));
    QCoreApplication::processEvents();
    EXPECT_GE(widget.list()->columnWidth(0), widest);
}

} // namespace
} // namespace cafe::admin
