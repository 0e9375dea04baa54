/*
 * Builds the layer between the main window and its commands: dialogs made on request by form name,
 * fillers that load records into them, and hooks that let a dispatched command act on the window.
 * The constructor first ties the services together, then registers the guest and about dialogs and
 * the hooks, installs the menus, and last creates the setup objects. CounterDialogsSetup, for one,
 * adds to dialogs(), fillers() and dispatch(), so these must be ready before it.
 */
#include "admin/windows/CounterOperations.h"

#include "admin/core/AboutPresenter.h"
#include "admin/core/ReportOperations.h"
#include "admin/core/TouristAccount.h"
#include "admin/windows/AccountListsFollow.h"
#include "admin/windows/CounterDialogsSetup.h"
#include "admin/windows/AreaSetups.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/MainMenuBar.h"
#include "admin/windows/ReportDialogsSetup.h"
#include "admin/windows/frmAbout.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmTouristAccount.h"
#include "common/Prompter.h"
#include "platform/FailureMessage.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>

#include <memory>
#include <stdexcept>

namespace cafe::admin {

namespace {

// The guest dialog's logic and widget, unloaded together.
class TouristAccountHolder final : public QObject {
public:
    // The logic is declared before the widget and so is built first, which the widget needs, as it
    // is constructed from *logic.
    TouristAccountHolder(TouristAccountDialog::Services services, QWidget* parent)
        : logic(std::make_unique<TouristAccountDialog>(services)), widget(new frmTouristAccount(*logic, parent))
    {
    }
    ~TouristAccountHolder() override
    {
        delete widget.data(); // unless its parent window took it along already
        // After the widget, which was built on this logic and must not outlive it.
        logic.reset();
    }
    std::unique_ptr<TouristAccountDialog> logic;
    QPointer<frmTouristAccount> widget;
};

// The about box as the commands open it: shown modal, it needs nothing else.
class AboutDialog final : public QObject, public EditorDialog {
public:
    AboutDialog(ProgramDialogs& dialogs, ClosedWindowsKept& closed, QWidget* parent)
        : m_dialogs(dialogs), m_closed(closed), m_parent(parent)
    {
    }
    void setField(const QString&, const QVariant&) override {}
    QVariant field(const QString&) const override { return {}; }
    QString formName() const override { return QStringLiteral("frmAbout"); }
    QString caption() const override { return AboutPresenter::caption(); }
    void setCaption(const QString&) override {}
    void setAction(const QString&) override {}
    void setControlEnabled(const QString&, bool) override {}
    void setControlVisible(const QString&, bool) override {}
    void addListItems(const QString&, const QStringList&) override {}
    void selectTab(const QString&, int) override {}
    void show(bool) override
    {
        auto presenter = std::make_shared<AboutPresenter>([](const QUrl& url) { return QDesktopServices::openUrl(url); });
        auto* box = new frmAbout(*presenter, m_parent);
        // The presenter lives as long as its box, which outlives this call in the keep below.
        QObject::connect(box, &QObject::destroyed, [presenter] {});
        box->exec();
        // Its window waits for the keys typed behind its close.
        m_closed.keep(box);
        m_dialogs.unload(formName());
    }

private:
    ProgramDialogs& m_dialogs;
    ClosedWindowsKept& m_closed;
    QWidget* m_parent;
};

} // namespace

FillOutcome ProgramFillers::fillTouristAccount(const QStringList& records, EditorDialog& dialog)
{
    // The qualifier is needed: inside this class the plain name finds the member of the same name,
    // which hides the free function.
    return admin::fillTouristAccount(records, dialog, m_prompter, m_data);
}

FillOutcome ProgramFillers::renderOrdersOnDesk(const QStringList& items)
{
    // Unlike paymentMode and the named fillers, which answer Failed when unset, a missing
    // ordersOnDesk throws with a text for that form.
    if (!ordersOnDesk)
        throw ToldFailure(ProgramDialogs::missingText(QStringLiteral("frmOrdersOnDesk")));
    return ordersOnDesk(items);
}

FillOutcome ProgramFillers::run(const char* name, const QStringList& records, EditorDialog& dialog)
{
    // The name must equal the one given to setFiller, letter for letter: fillUser() passes
    // "fillUser" and gets the filler set under that key, while a name not in the hash gives Failed
    // without touching the dialog.
    const auto filler = m_fillers.constFind(QString::fromLatin1(name));
    return filler == m_fillers.constEnd() ? FillOutcome::Failed : (*filler)(records, dialog);
}

// Members are initialised in the order the header declares them, not the order written here:
// m_services takes the printer, dialogs and fillers, m_operations takes m_services, m_dispatch
// takes m_operations and m_menus takes m_dispatch. Moving a declaration can hand on an object that
// is not built yet.
CounterOperations::CounterOperations(CounterMain& counter, Prompter& prompter, QObject* parent)
    : QObject(parent),
      m_counter(counter),
      m_fillers(prompter, counter.presenter().dataAccess()),
      m_services{prompter, counter.presenter().dataAccess(), m_dialogs, m_fillers, counter.progress(), counter.presenter(), m_printer,
          [] { QCoreApplication::processEvents(); }},
      m_follow(new AccountListsFollow(counter, this)),
      m_menus(m_dispatch, prompter, [&counter] { return counter.presenter().isEnabled(); })
{
    m_services.accountsChanged = [this] { m_follow->changed(); };
    m_dialogs.keepClosedWindows(counter.clock());
    QWidget* main = &counter.window();
    m_dialogs.registerDialog(TouristAccountDialog::formNameText(), [this, &prompter, main] {
        auto* holder = new TouristAccountHolder(
            TouristAccountDialog::Services{
                prompter, m_counter.presenter().dataAccess(), m_printer, m_counter.presenter(), m_dialogs, m_operations}, main);
        return ProgramDialogs::Loaded{holder, holder->logic.get(), holder->widget};
    });
    m_dialogs.registerDialog(QStringLiteral("frmAbout"), [this, main] {
        auto* about = new AboutDialog(m_dialogs, m_counter.closedWindows(), main);
        // No window is given, since the box is made only in show().
        return ProgramDialogs::Loaded{about, about};
    });

    m_dispatch.setHook(QStringLiteral("lockApplication"), [&counter] { counter.presenter().MnuLockApplication_Click(); });
    m_dispatch.setHook(QStringLiteral("closeMainWindow"), [&counter] { counter.window().close(); });
    // Qt stacks override cursors, so each hourglassOn needs its own hourglassOff; two on and one
    // off still leave the wait cursor.
    m_dispatch.setHook(QStringLiteral("hourglassOn"), [] { QGuiApplication::setOverrideCursor(Qt::WaitCursor); });
    m_dispatch.setHook(QStringLiteral("hourglassOff"), [] { QGuiApplication::restoreOverrideCursor(); });
    m_dispatch.setHook(QStringLiteral("printWareHouse"), [&counter] {
        if (ReportOperations* reports = counter.reports())
            reports->printWareHouse();
    });
    installMainMenus(counter.window(), m_menus, counter.windows(), m_dialogs);
    new CounterDialogsSetup(counter, *this, prompter, this);
    new SalesDialogsSetup(counter, *this, prompter, this);
    new StockDialogsSetup(counter, *this, prompter, this);
    new StockListSetup(counter, *this, prompter, this);
    new WorkstationDialogsSetup(counter, *this, prompter, this);
    new OrderDialogsSetup(counter, *this, prompter, this);
    new CustomerDialogsSetup(counter, *this, prompter, this);
    new ReportDialogsSetup(counter, *this, prompter, this);
    new StaffDialogsSetup(counter, *this, prompter, this);
}

// The setups are children and are deleted by ~QObject, after m_dialogs, m_fillers and m_dispatch
// are gone, so a setup's destructor must not use them.
CounterOperations::~CounterOperations() = default;

} // namespace cafe::admin
