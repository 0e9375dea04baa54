#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "admin/lists/ListRenderers.h"
#include "admin/lists/OrdersOnDesk.h"
#include "admin/lists/SalesRenderers.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/frmListWindow.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/SalesScreen.h"
#include "admin/windows/frmOrdersOnDesk.h"
#include "platform/Database.h"

#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace cafe::screenshots {

namespace {

// Modal windows are photographed the moment they are up, instead of waiting for the user.
class StillScreen final : public admin::SalesWindows {
public:
    void showModal(admin::ListWindow& window) override
    {
        QDialog dialog;
        dialog.setWindowTitle(window.caption().isEmpty() ? admin::SalesScreen::designCaption(window.formName())
                                                         : window.caption());
        auto* layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new admin::frmListWindow(window, &dialog));
        dialog.resize(900, 360);
        take(dialog);
    }
    void showModal(admin::OrdersOnDesk& window) override
    {
        admin::CounterOrder presenter({shotPrompter(), shotPanel(), nullptr}, window);
        admin::frmOrdersOnDesk dialog(presenter, window);
        take(dialog);
    }
    admin::FieldForm* dialog(const QString&) override { return nullptr; }
    void showDialogModal(const QString&) override {}
    void setHourglass(bool) override {}

    QPixmap picture;

private:
    void take(QWidget& widget)
    {
        widget.show();
        (void)QTest::qWaitForWindowExposed(&widget, 5000);
        QApplication::processEvents();
        picture = widget.grab();
        widget.hide();
    }
};

// The counter on the demo cafe with the sales renderers laid over its own, until its renderers carry them.
struct SalesCounter {
    std::unique_ptr<admin::CounterMain> counter;
    std::unique_ptr<admin::ListRenderers> others;
    std::unique_ptr<admin::SalesRenderers> renderers;
    std::unique_ptr<admin::CommandServices> commands;
    StillScreen screen;
};

void addDemoSales(const DemoCafe& demo)
{
    static bool added = false;
    if (added)
        return;
    added = true;
    Database db = Database::open(demo.locator());
    const QDateTime day(QDate::currentDate(), QTime(10, 0));
    db.exec(QStringLiteral("INSERT INTO Tbl_PaymentForms (PaymentForm, Description) VALUES ('Bar', 'Bargeld an der Kasse')"));
    db.exec(QStringLiteral("INSERT INTO Tbl_PaymentForms (PaymentForm, Description) VALUES ('EC-Karte', 'Kartenzahlung')"));
    db.exec(QStringLiteral("INSERT INTO Tbl_WareHouse (StockID, Quantity, InputDate) VALUES (1, 48, ?)"),
        {day.date().toString(QStringLiteral("dd.MM.yyyy"))});
    db.exec(QStringLiteral("INSERT INTO Tbl_WareHouse (StockID, Quantity, InputDate) VALUES (2, 120, ?)"),
        {day.date().toString(QStringLiteral("dd.MM.yyyy"))});
    const qint64 employee = db.insert(QStringLiteral("INSERT INTO Tbl_Employees (FirstName, LastName, SecurityLevel) "
                                                     "VALUES ('Max', 'Muster', 0)"));
    for (int i = 1; i <= 4; ++i)
        db.exec(QStringLiteral("INSERT INTO Tbl_Payments (UserID, EmployeeID, PaymentFormID, Amount, PaymentDate, "
                               "OrderID, AccountID) VALUES (?, ?, 1, ?, ?, 0, ?)"),
            {qint64(i), employee, 5.0 * i, day.addSecs(-600 * i), qint64(i)});
    for (const auto& [minutes, money] : {std::pair{30.0, 1.5}, std::pair{60.0, 2.5}, std::pair{120.0, 4.0}})
        db.exec(QStringLiteral("INSERT INTO Tbl_ProgressiveRate (Time, Money) VALUES (?, ?)"), {minutes, money});
}

SalesCounter& salesCounterOn(const DemoCafe& demo)
{
    // The counter speaks German; these are the tool's last pictures.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    addDemoSales(demo);
    logInToCounter(demo);
    admin::ModGlobal::setLoggedInEmployeeID(1);
    WidgetPrompter& prompter = shotPrompter();
    SystemClock& clock = shotClock();
    static SalesCounter s;
    s.commands.reset();
    s.renderers.reset();
    s.others.reset();
    s.counter = std::make_unique<admin::CounterMain>(prompter, clock);
    s.counter->start();
    s.counter->window().resize(1100, 620);
    admin::RenderServices services{prompter, clock, s.counter->progress(), s.counter->presenter(),
        s.counter->windows(), [] { QCoreApplication::processEvents(); }};
    s.others = std::make_unique<admin::ListRenderers>(services);
    s.renderers = std::make_unique<admin::SalesRenderers>(*s.others, services, s.screen);
    s.commands = std::make_unique<admin::CommandServices>(admin::CommandServices{
        prompter, *s.renderers, s.counter->windows(), s.counter->progress(), {}, {}});
    admin::modGeneral::setServices(s.commands.get());
    return s;
}

// The main window with its child windows, then the counter goes.
QWidget* still(SalesCounter& s)
{
    QApplication::processEvents();
    const QPixmap picture = s.counter->window().grab();
    admin::modGeneral::setServices(nullptr);
    s.commands.reset();
    s.renderers.reset();
    s.others.reset();
    s.counter.reset();
    return pictureLabel(picture);
}

QWidget* modal(SalesCounter& s)
{
    const QPixmap picture = std::exchange(s.screen.picture, QPixmap());
    still(s);
    return pictureLabel(picture);
}

} // namespace

void addCounterSalesShots(QList<Shot>& shots)
{
    shots.append({QStringLiteral("counter_orders"), [](const DemoCafe& demo) -> QWidget* {
                      SalesCounter& s = salesCounterOn(demo);
                      admin::modGeneral::showAllOrders();
                      return still(s);
                  }});
    shots.append({QStringLiteral("counter_order_detail"), [](const DemoCafe& demo) -> QWidget* {
                      SalesCounter& s = salesCounterOn(demo);
                      admin::ModGlobal::setCurrentOrderID(3);
                      admin::modGeneral::showOrderDetail(QStringLiteral("Lea Hofmann"), QStringLiteral("PC03"),
                          QStringLiteral("ViewAllOrders"));
                      return still(s);
                  }});
    shots.append({QStringLiteral("counter_stock"), [](const DemoCafe& demo) -> QWidget* {
                      SalesCounter& s = salesCounterOn(demo);
                      admin::modGeneral::showStockItems();
                      return still(s);
                  }});
    shots.append({QStringLiteral("counter_payments"), [](const DemoCafe& demo) -> QWidget* {
                      SalesCounter& s = salesCounterOn(demo);
                      admin::modGeneral::showLastAccountPayments();
                      return modal(s);
                  }});
    shots.append({QStringLiteral("counter_order_on_desk"), [](const DemoCafe& demo) -> QWidget* {
                      SalesCounter& s = salesCounterOn(demo);
                      s.renderers->renderOrdersOnDesk(admin::modDataAccess::dbGetStocks());
                      return modal(s);
                  }});
}

} // namespace cafe::screenshots
