#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "admin/lists/DialogForm.h"
#include "admin/lists/PeopleFillers.h"
#include "admin/lists/SalesLists.h"
#include "admin/windows/CallWaitOverlay.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmListWindow.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmNewAccount.h"
#include "admin/windows/frmNewPaymentForm.h"
#include "admin/windows/frmPaymentMode.h"
#include "admin/windows/frmProgressiveRate.h"
#include "admin/windows/frmSetRate.h"
#include "admin/windows/frmSpecialOffer.h"
#include "platform/Database.h"
#include "platform/StatementObserver.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

namespace cafe::screenshots {

namespace {

// The counter with its operations on the demo cafe, in German, with two payment forms and three price steps.
admin::CounterMain& counterOn(const DemoCafe& demo)
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    logInToCounter(demo);
    admin::ModGlobal::setCafeID(QStringLiteral("CC"));
    admin::ModGlobal::setMaximumRate(3.0);
    admin::ModGlobal::setMinimumTimeAmount(30);
    Database db = Database::open(demo.locator());
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_PaymentForms WHERE PaymentForm = 'Bar'")).toInt() == 0)
        db.exec(QStringLiteral("INSERT INTO Tbl_PaymentForms (PaymentForm, Description) VALUES ('Bar', 'Bargeld')"));
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_ProgressiveRate")).toInt() == 0)
        for (const auto& [minutes, money] : {std::pair{30.0, 1.5}, std::pair{60.0, 2.5}, std::pair{120.0, 4.0}})
            db.exec(QStringLiteral("INSERT INTO Tbl_ProgressiveRate (Time, Money) VALUES (?, ?)"), {minutes, money});
    admin::CounterMain* counter = &startLoggedInCounter();
    counter->window().hide();
    return *counter;
}

admin::DialogPresenter::Services servicesOf(admin::CounterMain& counter)
{
    return {shotPrompter(), counter.presenter(), nullptr};
}

// A form dialog with its presenter, activated and photographed; the counter goes with the picture.
template <class Widget, class Presenter>
QWidget* shoot(admin::CounterMain& counter, Presenter* presenter, const std::function<void(Presenter&)>& prepare = {})
{
    auto* widget = new Widget(*presenter, &counter.window());
    presenter->setParent(widget);
    if (prepare)
        prepare(*presenter);
    presenter->Form_Activate();
    widget->show();
    return still(*widget, &counter);
}

struct PaymentDialog {
    admin::PaymentMode* presenter;
    admin::frmPaymentMode* window;
};

// A top-up's payment dialog over the counter, filled with the cafe's payment forms for `amount`; the caller shows it.
PaymentDialog paymentDialog(admin::CounterMain& counter, double amount)
{
    auto* payment = new admin::PaymentMode(servicesOf(counter), shotData(), {});
    auto* widget = new admin::frmPaymentMode(*payment, &counter.window());
    payment->setParent(widget);
    admin::PresenterForm form(*payment);
    admin::fillPaymentMode(shotData().dbGetPaymentForms(), amount, form, counter.listRenderers().services());
    payment->setAction(QStringLiteral("PayAccount"));
    return {payment, widget};
}

QWidget* accountShot(const DemoCafe& demo, int tab)
{
    admin::CounterMain& counter = counterOn(demo);
    auto* account = new admin::NewAccount(servicesOf(counter), operationsOf(counter), shotData(), shotClock());
    return shoot<admin::frmNewAccount>(counter, account, std::function<void(admin::NewAccount&)>(
        [&counter, tab](admin::NewAccount& a) {
            admin::ModGlobal::setCurrentAccountID(1);
            admin::PresenterForm form(a);
            admin::fillAccount(shotData().dbGetAccountByID(1), form, counter.clock());
            // The demo account keeps few fields: the rest as a counter would see them.
            a.setField(QStringLiteral("txtRootCafe"), QStringLiteral("CC"));
            a.setField(QStringLiteral("txtAccountType"), QStringLiteral("Dynamic"));
            a.setField(QStringLiteral("chkEnabled"), true);
            a.setAction(QStringLiteral("EditAccount"));
            a.setCaption(QStringLiteral("Account buchen"));
            a.selectTab(QStringLiteral("TabStrip"), tab);
            if (tab == 2)
                a.CmdAmountPlus_Click();
        }));
}

// A database that does not answer: every statement off the window's thread waits until it is let go.
QSemaphore* g_stalled = nullptr;
void stallOffTheWindowThread(const QString&, const QVariantList&)
{
    if (g_stalled && QThread::currentThread() != QCoreApplication::instance()->thread())
        g_stalled->acquire();
}

// The window as it waits on the stalled database for a call of its own, once its wait line says `seconds` s; the
// call goes on once the picture is taken.
QWidget* waitingStill(QWidget& window, QObject* owner, int seconds, const std::function<void()>& call)
{
    QPixmap picture;
    still(window, nullptr, [&] {
        QSemaphore stalled;
        g_stalled = &stalled;
        StatementObserver::set(stallOffTheWindowThread);
        const QString said = admin::CallWaitOverlay::waitText(seconds);
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            const auto* line = window.findChild<QLabel*>(QStringLiteral("lblDatabaseWait"));
            if (!line || !line->isVisible() || line->text() != said)
                return;
            look.stop();
            picture = window.grab();
            stalled.release(1000);
        });
        look.start(20);
        call();
        StatementObserver::set(nullptr);
        g_stalled = nullptr;
    });
    window.hide();
    return pictureLabel(picture, owner);
}

} // namespace

void addSalesDialogShots(QList<Shot>& shots)
{
    shots.append({QStringLiteral("counter_new_account"), [](const DemoCafe& demo) { return accountShot(demo, 1); }});
    shots.append({QStringLiteral("counter_new_account_amount"), [](const DemoCafe& demo) { return accountShot(demo, 2); }});
    shots.append({QStringLiteral("counter_payment_mode"), [](const DemoCafe& demo) -> QWidget* {
                      admin::CounterMain& counter = counterOn(demo);
                      auto* payment = new admin::PaymentMode(servicesOf(counter), shotData(), {});
                      return shoot<admin::frmPaymentMode>(counter, payment, std::function<void(admin::PaymentMode&)>(
                          [&counter](admin::PaymentMode& p) {
                              admin::PresenterForm form(p);
                              admin::fillPaymentMode(shotData().dbGetPaymentForms(), 12.5, form,
                                  counter.listRenderers().services());
                              p.setAction(QStringLiteral("PayAccount"));
                          }));
                  }});
    shots.append({QStringLiteral("counter_payment_mode_waiting"), [](const DemoCafe& demo) -> QWidget* {
                      // The payment's call on a database that does not answer: OK off, and the seconds waited.
                      admin::CounterMain& counter = counterOn(demo);
                      const PaymentDialog dialog = paymentDialog(counter, 12.5);
                      dialog.presenter->Form_Activate();
                      dialog.window->show();
                      return waitingStill(
                          *dialog.window, &counter, 2, [] { shotData().dbGetPaymentForms(); });
                  }});
    shots.append({QStringLiteral("counter_payment_mode_refused"), [](const DemoCafe& demo) -> QWidget* {
                      // A top-up by ACCOUNT refused after OK: the refusal fills the header of the open dialog.
                      admin::CounterMain& counter = counterOn(demo);
                      const PaymentDialog dialog = paymentDialog(counter, 10.0);
                      dialog.window->show();
                      admin::PaymentMode* payment = dialog.presenter;
                      return still(*dialog.window, &counter, [payment] {
                          payment->setField(QStringLiteral("txtPaymentMode"), QStringLiteral("ACCOUNT"));
                          payment->setField(QStringLiteral("lblMessage"), admin::PaymentMode::selfPaymentText());
                      });
                  }});
    shots.append({QStringLiteral("counter_payment_mode_unknown_outcome"), [](const DemoCafe& demo) -> QWidget* {
                      // The payment's answer was lost: the boxes keep what was sent, and OK, which tries again, has
                      // the focus.
                      admin::CounterMain& counter = counterOn(demo);
                      const PaymentDialog dialog = paymentDialog(counter, 10.0);
                      dialog.window->show();
                      admin::PaymentMode* payment = dialog.presenter;
                      return still(*dialog.window, &counter, [payment] { payment->freezeFields(true); });
                  }});
    shots.append({QStringLiteral("counter_new_payment_form"), [](const DemoCafe& demo) -> QWidget* {
                      admin::CounterMain& counter = counterOn(demo);
                      auto* editor = new admin::NewPaymentForm(servicesOf(counter));
                      return shoot<admin::frmNewPaymentForm>(counter, editor,
                          std::function<void(admin::NewPaymentForm&)>([](admin::NewPaymentForm& e) {
                              e.setField(QStringLiteral("txtPaymentForm"), QStringLiteral("Gutschein"));
                              e.setField(QStringLiteral("txtDescription"), QStringLiteral("Geschenkgutschein des Cafes"));
                          }));
                  }});
    shots.append({QStringLiteral("counter_payment_forms"), [](const DemoCafe& demo) -> QWidget* {
                      admin::CounterMain& counter = counterOn(demo);
                      counter.window().show();
                      counter.general().showPaymentForms();
                      if (admin::ListWindow* w = counter.windows().find(QStringLiteral("frmPaymentForms")))
                          w->list().setCurrentRow(1);
                      return still(counter.window(), &counter);
                  }});
    shots.append({QStringLiteral("counter_set_rate"), [](const DemoCafe& demo) -> QWidget* {
                      admin::CounterMain& counter = counterOn(demo);
                      auto* rates =
                          new admin::SetRate(servicesOf(counter), shotData(), counter.general(), shotClock(), {});
                      return shoot<admin::frmSetRate>(counter, rates);
                  }});
    shots.append({QStringLiteral("counter_progressive_rate"), [](const DemoCafe& demo) -> QWidget* {
                      admin::CounterMain& counter = counterOn(demo);
                      admin::ListWindows& windows = counter.windows();
                      admin::RenderServices render = counter.listRenderers().services();
                      // Filled as the command fills it, photographed instead of shown modal.
                      struct Still final : admin::SalesWindows {
                          void showModal(admin::ListWindow&) override {}
                          void showModal(admin::OrdersOnDesk&) override {}
                          admin::FieldForm* dialog(const QString&) override { return nullptr; }
                          void showDialogModal(const QString&) override {}
                          void setHourglass(bool) override {}
                      } screen;
                      admin::renderProgressiveRate(shotData().dbGetProgressiveRate(), render, screen);
                      admin::ListWindow& window = windows.window(QStringLiteral("frmProgressiveRate"));
                      auto* steps = new admin::ProgressiveRate(servicesOf(counter), window);
                      auto* widget = new admin::frmProgressiveRate(*steps, window, &counter.window());
                      steps->setParent(widget);
                      steps->Form_Activate();
                      window.list().setCurrentRow(1);
                      widget->show();
                      return still(*widget, &counter);
                  }});
    shots.append({QStringLiteral("counter_special_offer"), [](const DemoCafe& demo) -> QWidget* {
                      admin::CounterMain& counter = counterOn(demo);
                      auto* offer = new admin::SpecialOffer(servicesOf(counter));
                      return shoot<admin::frmSpecialOffer>(counter, offer, std::function<void(admin::SpecialOffer&)>(
                          [&counter](admin::SpecialOffer& o) {
                              admin::fillSpecialOffer(shotData().dbGetSpecialOffer(), o,
                                  counter.listRenderers().services());
                              o.selectTab(QStringLiteral("TabStrip"), 2);
                              o.setField(QStringLiteral("txtMoRate"), QStringLiteral("2,5"));
                              o.setField(QStringLiteral("cboMoStartTime"), QStringLiteral("08:00"));
                              o.setField(QStringLiteral("cboMoEndTime"), QStringLiteral("12:00"));
                              o.setField(QStringLiteral("chkMoActivate"), true);
                          }));
                  }});
}

} // namespace cafe::screenshots
