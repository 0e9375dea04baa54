/*
 * Plugs three windows into the running counter by handing out callbacks that build or show them.
 * The cafe information dialog goes through the dialog registry and an adapter that forwards the
 * commands' calls to the widget and its presenter. The settings dialog opens in two steps, a
 * filler that builds and fills it and a shower that runs it, sharing m_appConfig. The code
 * generator hangs on a dispatch hook and is reused while it stays open. The destructor takes back
 * the two callbacks given to the counter, as they capture this object.
 */
#include "admin/windows/CounterDialogsSetup.h"

#include "admin/lists/ListRenderers.h"
#include "admin/windows/CounterDialogs.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmMain.h"

namespace cafe::admin {

namespace {

// The cafe information dialog as the commands open it: modal, unloaded when it closes.
class CafeInformationEditor final : public QObject, public EditorDialog {
public:
    CafeInformationEditor(ProgramDialogs& dialogs, StatusPanel& status, Prompter& prompter, QWidget* parent)
        : m_dialogs(dialogs), m_widget(new frmCafeInformation(status, prompter, parent))
    {
    }
    // The widget is a child of the main window, which may have deleted it already; the QPointer is
    // then null and the delete does nothing.
    ~CafeInformationEditor() override { delete m_widget.data(); }
    QWidget* window() const { return m_widget; }

    void setField(const QString& control, const QVariant& value) override { m_widget->setField(control, value); }
    QVariant field(const QString& control) const override { return m_widget->field(control); }
    QString formName() const override { return QStringLiteral("frmCafeInformation"); }
    QString caption() const override { return m_widget->windowTitle(); }
    void setCaption(const QString& caption) override { m_widget->setWindowTitle(caption); }
    void setAction(const QString& action) override { m_widget->presenter().setAction(action); }
    void setControlEnabled(const QString&, bool) override {}
    void setControlVisible(const QString&, bool) override {}
    void addListItems(const QString&, const QStringList&) override {}
    void selectTab(const QString&, int index) override { m_widget->selectTab(index); }
    void show(bool) override
    {
        m_widget->exec();
        m_dialogs.unload(formName());
    }

private:
    ProgramDialogs& m_dialogs;
    QPointer<frmCafeInformation> m_widget;
};

} // namespace

CounterDialogsSetup::CounterDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                                         QObject* parent)
    : QObject(parent)
{
    QWidget* main = &counter.window();
    MainWindow& status = counter.presenter();

    ProgramDialogs& dialogs = operations.dialogs();
    dialogs.registerDialog(QStringLiteral("frmCafeInformation"), [&dialogs, &status, &prompter, main] {
        auto* editor = new CafeInformationEditor(dialogs, status, prompter, main);
        // One object fills the first two places, as the object to hold and as the dialog to talk
        // to; the third is its widget.
        return ProgramDialogs::Loaded{editor, editor, editor->window()};
    });
    operations.fillers().setFiller(QStringLiteral("fillCafeInformation"),
        [&prompter](const QStringList& records, EditorDialog& dialog) {
            return CafeInformation::fillCafeInformation(records, dialog, prompter);
        });

    // The settings command fills the one dialog, then shows it modal; it is made anew for every opening.
    QtTicketPrinter& printer = operations.printer();
    m_counter = &counter;
    counter.listRenderers().appConfig = [this, &prompter, &status, &printer, main] {
        // A dialog filled earlier but never shown is still held here and is deleted before a new
        // one is made.
        dropAppConfig();
        m_appConfig = new frmAppConfig(
            AppConfig::Services{prompter, m_counter->presenter().dataAccess(), status, [&status] { return status.backColor(); },
                [&printer] { return printer.printers(); }, [] { return startRegionalSettings(); }},
            main);
        m_appConfig->presenter().fillAppConfig();
        return FillOutcome::Filled;
    };
    counter.setDialogShower(QStringLiteral("frmAppConfig"), [this] {
        if (!m_appConfig)
            return;
        m_appConfig->exec();
        // Its window waits for the keys typed behind its close.
        m_counter->closedWindows().keep(m_appConfig.data());
        // Let go without a delete: the kept window is still waiting, and dropAppConfig() at the
        // next opening would delete it if the pointer stayed.
        m_appConfig = nullptr;
    });

    operations.dispatch().setHook(QStringLiteral("showCodeBuilder"), [this, main] {
        // WA_DeleteOnClose deletes the window when it closes, which nulls the QPointer, so a
        // second call while it is open only raises it and a call after the close builds a new one.
        if (!m_codeBuilder) {
            m_codeBuilder = new frmCodeBuilder({}, main);
            m_codeBuilder->setAttribute(Qt::WA_DeleteOnClose);
        }
        m_codeBuilder->show();
        m_codeBuilder->raise();
    });
}

CounterDialogsSetup::~CounterDialogsSetup()
{
    if (m_counter) {
        m_counter->listRenderers().appConfig = nullptr;
        m_counter->setDialogShower(QStringLiteral("frmAppConfig"), {});
    }
    delete m_codeBuilder.data();
    dropAppConfig();
}

void CounterDialogsSetup::dropAppConfig()
{
    delete m_appConfig.data();
}

} // namespace cafe::admin
