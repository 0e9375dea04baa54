#include "tools/screenshots/ShotSupport.h"

#include "tools/screenshots/DemoCafe.h"

#include "admin/core/MainWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/StatusPanel.h"
#include "admin/core/modDataAccess.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmMain.h"
#include "common/SettingsStore.h"
#include "engine/Registration.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QLabel>
#include <QLayout>

namespace cafe::screenshots {

WidgetPrompter& shotPrompter()
{
    static WidgetPrompter prompter;
    return prompter;
}

SystemClock& shotClock()
{
    static SystemClock clock;
    return clock;
}

admin::modDataAccess& shotData()
{
    static admin::modDataAccess data(shotPrompter());
    return data;
}

admin::StatusPanel& shotPanel()
{
    class Panel final : public admin::StatusPanel {
    public:
        void setPanelText(int panel, const QString& text) override { m_texts[panel] = text; }
        QString panelText(int panel) const override { return m_texts.value(panel); }

    private:
        QHash<int, QString> m_texts;
    };
    static Panel panel;
    return panel;
}

QString postgresKeyValueLocator()
{
    return QStringLiteral("host=cafe-server port=5432 dbname=cafe user=kasse password=Geheim-42");
}

QString postgresUrlLocator()
{
    return QStringLiteral("postgresql://kasse:Geheim-42@cafe-server:5432/cafe?sslmode=require");
}

void logInToCounter(const DemoCafe& demo)
{
    KolmDataEngine::registerClasses();
    SettingsStore::setRootFolder(demo.folder());
    admin::ModGlobal::clear();
    admin::ModGlobal::setDataBasePath(demo.locator());
    admin::ModGlobal::setLoggedInUserName(QStringLiteral("Max.Muster"));
    admin::ModGlobal::setCafeLongName(QStringLiteral("Cafe Central"));
    admin::ModGlobal::setLoggedInSecurityLevel(0);
}

admin::CounterMain& startCounter(const DemoCafe& demo)
{
    logInToCounter(demo);
    return startLoggedInCounter();
}

admin::CounterMain& startLoggedInCounter()
{
    auto* counter = new admin::CounterMain(shotPrompter(), shotData(), shotClock());
    new admin::CounterOperations(*counter, shotPrompter(), counter);
    counter->start();
    return *counter;
}

admin::modOperations& operationsOf(admin::CounterMain& counter)
{
    return counter.findChild<admin::CounterOperations*>(QString(), Qt::FindDirectChildrenOnly)->operations();
}

void pollOrders(admin::CounterMain& counter)
{
    QEventLoop polled; // the poll reads on the worker
    QObject::connect(&counter.presenter(), &admin::MainWindow::ordersPolled, &polled, &QEventLoop::quit);
    counter.presenter().TimerOrders_Timer();
    polled.exec();
}

namespace {

// The window active, as the staff meet it: its activation fills what a window writes then (a dialog's banner, the
// focus, the access keys a list takes from the menu bar). The window manager may take a moment to grant it.
void activate(QWidget& window)
{
    if (!window.isVisible())
        return;
    window.activateWindow();
    QElapsedTimer waited;
    waited.start();
    while (!window.isActiveWindow() && waited.elapsed() < 1500)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!window.isActiveWindow())
        QApplication::setActiveWindow(&window);
    QApplication::processEvents();
}

} // namespace

QWidget* modalStill(admin::CounterMain& counter, const std::function<void()>& command,
    const std::function<void(QDialog&)>& prepare)
{
    QPixmap picture;
    counter.salesScreen().onModalShown = [&picture, &prepare](QDialog& dialog) {
        activate(dialog);
        if (prepare)
            prepare(dialog);
        QApplication::processEvents();
        picture = dialog.grab();
        dialog.QDialog::done(QDialog::Rejected);
    };
    command();
    counter.salesScreen().onModalShown = nullptr;
    counter.window().hide();
    return pictureLabel(picture, &counter);
}

QWidget* pictureLabel(const QPixmap& picture, QObject* owner)
{
    auto* label = new QLabel;
    label->setPixmap(picture);
    label->resize(picture.size());
    if (owner)
        owner->setParent(label);
    return label;
}

QWidget* still(QWidget& window, QObject* owner, const std::function<void()>& prepare)
{
    // Twice: what a window posts while it is first shown (layouts, child windows) runs in the second round.
    QApplication::processEvents();
    activate(window);
    if (prepare) {
        prepare();
        QApplication::processEvents();
    }
    QApplication::processEvents();
    // A text set by `prepare` (a refusal in a dialog's header) grows the window; its new size comes back from the
    // window manager a moment later, and a picture taken before shows the window crushed.
    QElapsedTimer waited;
    waited.start();
    while (window.layout() && window.layout()->hasHeightForWidth()
        && window.layout()->totalHeightForWidth(window.width()) > window.height() && waited.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    const QPixmap picture = window.grab();
    window.hide();
    return pictureLabel(picture, owner);
}

} // namespace cafe::screenshots
