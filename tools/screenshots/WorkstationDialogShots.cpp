#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "admin/core/ListWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmIPPhone.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmNewComputer.h"
#include "platform/Database.h"

#include <QLocale>

namespace cafe::screenshots {

namespace {

admin::CounterMain& workstationCounter(const DemoCafe& demo)
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    logInToCounter(demo);
    Database db = Database::open(demo.locator());
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_IPPhone")).toInt() == 0)
        db.exec(QStringLiteral("INSERT INTO Tbl_IPPhone (Prefix, PricePerMinute, ProviderPricePerMinute, Description) "
                               "VALUES ('030', 0.05, 0.02, 'Berlin'), ('0049', 0.09, 0.04, 'Deutschland'), "
                               "('0171', 0.29, 0.19, 'Mobil D''land')"));
    auto* counter = new admin::CounterMain(shotPrompter(), shotClock());
    new admin::CounterOperations(*counter, shotPrompter(), counter);
    counter->start();
    counter->window().resize(1100, 620);
    return *counter;
}

QWidget* listShot(const DemoCafe& demo, void (*show)(), const QString& formName)
{
    admin::CounterMain& counter = workstationCounter(demo);
    show();
    if (admin::ListWindow* w = counter.windows().find(formName))
        w->list().setCurrentRow(1);
    return still(counter.window(), &counter);
}

template <class Widget, class Presenter>
QWidget* editorShot(const DemoCafe& demo, const QString& action, const QList<QPair<QString, QVariant>>& fields)
{
    admin::CounterMain& counter = workstationCounter(demo);
    counter.window().hide();
    auto* presenter = new Presenter({shotPrompter(), counter.presenter(), nullptr}, counter.windows());
    auto* widget = new Widget(*presenter, &counter.window());
    presenter->setParent(widget);
    presenter->setAction(action);
    for (const auto& [name, value] : fields)
        presenter->setField(name, value);
    presenter->Form_Activate();
    widget->show();
    return still(*widget, &counter);
}

} // namespace

void addWorkstationDialogShots(QList<Shot>& shots)
{
    shots.append({QStringLiteral("counter_phone_numbers"), [](const DemoCafe& demo) {
                      return listShot(demo, &admin::modGeneral::showPhoneNumbers, QStringLiteral("frmPhoneNumbers"));
                  }});
    shots.append({QStringLiteral("counter_computers"), [](const DemoCafe& demo) {
                      return listShot(demo, &admin::modGeneral::showAllComputers, QStringLiteral("frmComputers"));
                  }});
    shots.append({QStringLiteral("counter_ip_phone"), [](const DemoCafe& demo) {
                      return editorShot<admin::frmIPPhone, admin::IPPhone>(demo, QStringLiteral("EditPhoneNumber"),
                          {{QStringLiteral("txtPrefix"), QStringLiteral("0171")},
                              {QStringLiteral("txtPricePerMinute"), QStringLiteral("0,29")},
                              {QStringLiteral("txtProviderPricePerMinute"), QStringLiteral("0,19")},
                              {QStringLiteral("txtDescription"), QStringLiteral("Mobil D'land")}});
                  }});
    shots.append({QStringLiteral("counter_new_computer"), [](const DemoCafe& demo) {
                      return editorShot<admin::frmNewComputer, admin::NewComputer>(demo,
                          QStringLiteral("CreateComputer"),
                          {{QStringLiteral("txtComputerName"), QStringLiteral("PC04")},
                              {QStringLiteral("txtCPU"), QStringLiteral("Core i5")},
                              {QStringLiteral("txtRam"), QStringLiteral("8 GB")},
                              {QStringLiteral("chkActivateComputer"), true}});
                  }});
}

} // namespace cafe::screenshots
