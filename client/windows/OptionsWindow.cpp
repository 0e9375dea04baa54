/*
 * Shows the staff's settings in a form and hands the edited values to OptionsPresenter, which does
 * the work behind the buttons. renderSettings() fills the controls from one OptionsValues and
 * values() reads them back into another, so the two have to cover the same fields. The constructor
 * has a fixed order: build the form, copy the control pointers, connect the signals, then render.
 * Closing the window runs the callback that empties the login boxes and deletes the window
 * together with its presenter.
 */
#include "client/windows/OptionsWindow.h"

#include "client/windows/Artwork.h"
#include "client/windows/Guarded.h"
#include "client/windows/WindowKeys.h"
#include "ui_OptionsWindow.h"

#include <QCloseEvent>
#include <QEvent>
#include <QShortcut>

namespace cafe::client {

OptionsWindow::OptionsWindow(OptionsPresenter* presenter, std::function<void()> clearLoginBoxes, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_ui(std::make_unique<Ui::OptionsWindow>()),
      m_presenter(presenter), m_clearLoginBoxes(std::move(clearLoginBoxes))
{
    // As the presenter's QObject parent the window owns it: WA_DeleteOnClose deletes the window,
    // and the presenter goes with it. Nobody else may delete it or keep using it after the close.
    presenter->setParent(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // Creates the controls and sets the window title; everything below reads m_ui and needs this
    // done first.
    m_ui->setupUi(this);
    QFont bold = m_ui->lblMessage->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    m_ui->lblMessage->setFont(bold);
    // A tab bar's tabs have no place in a form. Their access keys are none of the buttons'.
    for (const char* tab : {"Database and &Administration", "&IP Telephony", "&Browser settings", "S&ecurity"})
        m_ui->TabStrip->addTab(QString::fromLatin1(tab));
    m_ui->PicTopic->setPixmap(bannerPicture(520, 40));
    m_ui->PicInfo->setPixmap(bannerPicture(520, 8));

    m_tabs = m_ui->TabStrip;
    m_pages = m_ui->Pages;
    m_dataBase = m_ui->txtDataBase;
    m_useSQLServer = m_ui->chkUseSQLServer;
    m_center = m_ui->ChkCenteronScreen;
    m_userName = m_ui->txtUserName;
    m_password = m_ui->txtPassword;
    m_enableIP = m_ui->chkEnableIPTelephony;
    m_zorvane = m_ui->optZorvane;
    m_helloWorld = m_ui->optHelloWorld;
    m_provider = m_ui->cboTelephonyProvider;
    m_delay = m_ui->txtTelephonyServerDelay;
    m_callFile = m_ui->txtCallInfoFile;
    m_logCalls = m_ui->chkLogCalls;
    m_logFile = m_ui->txtCallLogFile;
    m_browser = m_ui->txtBrowserName;
    m_endOnIdle = m_ui->chkEndBrowserOnIdleTime;
    m_idle = m_ui->SlideIdleTime;
    m_noTaskManager = m_ui->chkNoTaskManager;
    m_noShutDown = m_ui->chkNoShutDown;
    m_noLogoff = m_ui->chkNoLogoff;
    m_noLock = m_ui->chkNoLockComputer;
    m_noChangePwd = m_ui->chkNoChangePwd;
    QPushButton* browse = m_ui->cmdBrowse;

    // Tab and page are matched by index alone, so the tabs added above must stand in the order of
    // the form's pages.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    // The pages by keyboard, as a tab widget's; the next after the last is the first.
    const auto turnPage = [this](int step) {
        const int count = m_tabs->count();
        // Adding count keeps the remainder from going negative: with four tabs, a step of -1 from
        // tab 0 gives (0 - 1 + 4) % 4 = 3, and +1 from tab 3 gives 8 % 4 = 0.
        selectTab((m_tabs->currentIndex() + step + count) % count);
    };
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this), &QShortcut::activated, this,
        [turnPage] { turnPage(1); });
    // Qt usually reports Shift+Tab as Key_Backtab, but not on every keyboard path, so both forms
    // are bound.
    for (const QKeySequence& back : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)})
        connect(new QShortcut(back, this), &QShortcut::activated, this, [turnPage] { turnPage(-1); });
    escapeCloses(this);
    returnPressesFocusedButton(this);
    // A connection string is typed, not chosen from files.
    connect(m_useSQLServer, &QCheckBox::toggled, browse, [browse](bool checked) { browse->setEnabled(!checked); });
    // One connection serves both radio buttons, because toggled comes when this one is switched on
    // and when it is switched off.
    connect(m_zorvane, &QRadioButton::toggled, this, &OptionsWindow::telephoneClientChosen);
    // closeIt stays false when ok() refuses or throws, and the window then stays open with what
    // was typed. ok() is given the callback and closeEvent() calls it again after close(), so it
    // must bear running twice.
    connect(m_ui->CmdOK, &QPushButton::clicked, this, [this] {
        bool closeIt = false;
        passOver([&] { closeIt = m_presenter->ok(values(), m_clearLoginBoxes); });
        if (closeIt)
            close();
    });
    connect(m_ui->cmdEnd, &QPushButton::clicked, this, [this] { passOver([&] { m_presenter->terminate(values()); }); });
    // Tests what the boxes hold now, saved or not.
    connect(m_ui->cmdTestConnection, &QPushButton::clicked, this,
        [this] { passOver([&] { m_presenter->testConnection(m_dataBase->text(), m_useSQLServer->isChecked()); }); });
    connect(m_ui->cmdTransferData, &QPushButton::clicked, this,
        [this] { passOver([&] { m_presenter->transferData(); }); });
    connect(m_ui->cmdVersionInfo, &QPushButton::clicked, this,
        [this] { passOver([&] { m_presenter->versionInfo(); }); });
    connect(m_ui->cmdViewLog, &QPushButton::clicked, this, [this] { passOver([&] { m_presenter->viewLog(); }); });
    connect(m_ui->cmdPWDInfo, &QPushButton::clicked, this, [this] { passOver([&] { m_presenter->showPassword(); }); });
    // The presenter decides when the password is shown and hidden again; the window only changes
    // how the box draws it.
    connect(m_presenter, &OptionsPresenter::passwordShownChanged, this,
        [this](bool shown) { m_password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
    connect(m_ui->cmdEndAllBrowserInstances, &QPushButton::clicked, this, [this] { m_presenter->endBrowsers(); });
    // The argument picks the action and does not follow the order of the buttons: 0 for logoff, 1
    // for shut down, 2 for restart.
    connect(m_ui->cmdLogoff, &QPushButton::clicked, this, [this] { m_presenter->shutDown(0); });
    connect(m_ui->cmdRestartComputer, &QPushButton::clicked, this, [this] { m_presenter->shutDown(2); });
    connect(m_ui->cmdShutDown, &QPushButton::clicked, this, [this] { m_presenter->shutDown(1); });
    // Without a result from browse() the field keeps its text. The click handlers copy this
    // lambda, since it is a local that ends with the constructor.
    const auto browseInto = [this](QLineEdit* field) {
        passOver([&] {
            if (const auto file = m_presenter->browse(field->text()))
                field->setText(*file);
        });
    };
    connect(m_ui->cmdBrowse, &QPushButton::clicked, this, [this, browseInto] { browseInto(m_dataBase); });
    connect(m_ui->cmdBrowseCallFile, &QPushButton::clicked, this, [this, browseInto] { browseInto(m_callFile); });
    connect(m_ui->cmdBrowseCallLogFile, &QPushButton::clicked, this, [this, browseInto] { browseInto(m_logFile); });

    // Installed before setFocus() below, so that the first field too has its text selected when it
    // gets the focus.
    for (QLineEdit* field : {m_dataBase, m_userName, m_password})
        field->installEventFilter(this);
    renderSettings();
    selectTab(0);
    // The first field, not "Terminate Client": Return on opening must not ask to end the client.
    m_dataBase->setFocus();
    m_ui->lblMessage->setText(windowTitle());
}

// Defined here, where ui_OptionsWindow.h makes the form's type complete; the unique_ptr could not
// delete it from the header.
OptionsWindow::~OptionsWindow() = default;

void OptionsWindow::closeEvent(QCloseEvent* event)
{
    // Closed without OK too, the staff's name and password do not stay in the login window for the next customer.
    if (m_clearLoginBoxes)
        passOver([&] { m_clearLoginBoxes(); });
    QWidget::closeEvent(event);
}

bool OptionsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only adds the selection, so that typing replaces the old text; the event still
    // goes on to the field.
    if (event->type() == QEvent::FocusIn)
        if (auto* field = qobject_cast<QLineEdit*>(watched))
            field->selectAll();
    return QWidget::eventFilter(watched, event);
}

// Appends the names of the lines that negotiate a version; the list is not emptied first.
void OptionsWindow::fillTelephonyProviders()
{
    m_provider->addItems(m_presenter->telephonyProviders());
}

void OptionsWindow::renderSettings()
{
    // The list is emptied here because filling only appends; a second render would otherwise show
    // each line twice.
    m_provider->clear();
    fillTelephonyProviders();
    const OptionsValues v = m_presenter->renderSettings();
    m_dataBase->setText(v.dataBase);
    m_userName->setText(v.adminUserName);
    // Left empty on purpose: values() then returns an empty password, which keeps the stored one.
    m_password->clear();
    m_useSQLServer->setChecked(v.useSQLServer);
    // Set directly as well, since toggled does not come when the check box already has the stored
    // state. The button is found by its object name, which must stay the same in the form.
    findChild<QPushButton*>(QStringLiteral("cmdBrowse"))->setEnabled(!v.useSQLServer);
    m_callFile->setText(v.callInfoFile);
    m_enableIP->setChecked(v.enableIPTelephony);
    m_logCalls->setChecked(v.logCalls);
    m_logFile->setText(v.callLogFile);
    m_browser->setText(v.browserName);
    // The slider limits the value to its own range, so a stored time outside it comes back changed
    // from values().
    m_idle->setValue(v.idleTime);
    m_endOnIdle->setChecked(v.endBrowserOnIdle);
    // Both buttons are set because Qt does not let the checked button of an exclusive group be
    // unchecked by itself: for useZorvane false, it is the next line that moves the choice.
    m_zorvane->setChecked(v.useZorvane);
    m_helloWorld->setChecked(!v.useZorvane);
    // Comes after the filling, which may have made the first line current. In an editable box this
    // shows the stored provider even if no line bears its name.
    m_provider->setEditText(v.telephonyProvider);
    m_center->setChecked(v.centerOnScreen);
    m_delay->setText(v.serverDelay);
    m_noChangePwd->setChecked(v.noChangePassword);
    m_noLock->setChecked(v.noLockComputer);
    m_noLogoff->setChecked(v.noLogoff);
    m_noShutDown->setChecked(v.noShutDown);
    m_noTaskManager->setChecked(v.noTaskManager);
    // Called by hand, because toggled is silent when the choice did not change.
    telephoneClientChosen();
}

// The counterpart of renderSettings(). A field forgotten here reaches the presenter with its
// default from OptionsValues, such as 1 for idleTime, whatever the control shows.
OptionsValues OptionsWindow::values() const
{
    OptionsValues v;
    v.dataBase = m_dataBase->text();
    v.adminUserName = m_userName->text();
    v.adminPassword = m_password->text();
    v.useSQLServer = m_useSQLServer->isChecked();
    v.callInfoFile = m_callFile->text();
    v.enableIPTelephony = m_enableIP->isChecked();
    v.logCalls = m_logCalls->isChecked();
    v.callLogFile = m_logFile->text();
    v.browserName = m_browser->text();
    v.idleTime = m_idle->value();
    v.endBrowserOnIdle = m_endOnIdle->isChecked();
    v.useZorvane = m_zorvane->isChecked();
    v.telephonyProvider = m_provider->currentText();
    v.centerOnScreen = m_center->isChecked();
    v.serverDelay = m_delay->text();
    v.noChangePassword = m_noChangePwd->isChecked();
    v.noLockComputer = m_noLock->isChecked();
    v.noLogoff = m_noLogoff->isChecked();
    v.noShutDown = m_noShutDown->isChecked();
    v.noTaskManager = m_noTaskManager->isChecked();
    return v;
}

void OptionsWindow::selectTab(int index)
{
    // Both are set, because currentChanged comes only on a change: selectTab(0) on a fresh tab bar
    // emits nothing, and the stack would keep the page the form was saved with.
    m_tabs->setCurrentIndex(index);
    m_pages->setCurrentIndex(index);
}

// Enables the provider for one telephone client and the call information file for the other. A
// disabled control keeps its text and values() still reads it, so switching back and forth loses
// nothing.
void OptionsWindow::telephoneClientChosen()
{
    const bool own = m_zorvane->isChecked();
    m_callFile->setEnabled(!own);
    findChild<QLabel*>(QStringLiteral("lblCallInformationFile"))->setEnabled(!own);
    findChild<QLabel*>(QStringLiteral("lblTelephonyProvider"))->setEnabled(own);
    m_provider->setEnabled(own);
}

} // namespace cafe::client
