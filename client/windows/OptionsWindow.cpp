#include "client/windows/OptionsWindow.h"

#include "client/windows/Artwork.h"
#include "client/windows/Guarded.h"

#include <QCheckBox>
#include <QEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace cafe::client {

namespace {

template <class W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    return named(new QPushButton(text, parent), name);
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    return named(new QLabel(text, parent), name);
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text)
{
    return named(new QCheckBox(text, parent), name);
}

QLineEdit* edit(QWidget* parent, const char* name)
{
    return named(new QLineEdit(parent), name);
}

} // namespace

OptionsWindow::OptionsWindow(OptionsPresenter* presenter, std::function<void()> clearLoginBoxes, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_presenter(presenter),
      m_clearLoginBoxes(std::move(clearLoginBoxes))
{
    presenter->setParent(this);
    setObjectName(QStringLiteral("frmOptions"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Zorvane Client Options"));
    auto* message = label(this, "lblMessage", QStringLiteral("Select Options or Terminate Client"));
    QFont bold = message->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    message->setFont(bold);

    m_tabs = named(new QTabBar(this), "TabStrip");
    m_tabs->addTab(QStringLiteral("Database and Administration"));
    m_tabs->addTab(QStringLiteral("IP Telephony"));
    m_tabs->addTab(QStringLiteral("Browser settings"));
    m_tabs->addTab(QStringLiteral("Security"));
    m_pages = new QStackedWidget(this);

    // Database and Administration
    auto* general = named(new QGroupBox(QStringLiteral("Database and Administration"), m_pages), "FrameGeneral");
    auto* database = named(new QGroupBox(QStringLiteral("Database"), general), "frameDatabase");
    auto* dbGrid = new QGridLayout(database);
    m_dataBase = edit(database, "txtDataBase");
    auto* browse = button(database, "cmdBrowse", QStringLiteral("..."));
    browse->setMaximumWidth(32);
    m_useSQLServer = check(database, "chkUseSQLServer", QStringLiteral("Use SQL Sever (Database represents Connectionstring)"));
    auto* test = button(database, "cmdTestConnection", QStringLiteral("Test &Connection"));
    auto* transfer = button(database, "cmdTransferData", QStringLiteral("Transfer &Data"));
    dbGrid->addWidget(label(database, "Label1", QStringLiteral("Database to connect to")), 0, 0, 1, 3);
    dbGrid->addWidget(m_dataBase, 1, 0, 1, 2);
    dbGrid->addWidget(browse, 1, 2);
    dbGrid->addWidget(m_useSQLServer, 2, 0, 1, 3);
    dbGrid->addWidget(test, 3, 0);
    dbGrid->addWidget(transfer, 3, 1);
    m_center = check(general, "ChkCenteronScreen", QStringLiteral("Center Login Window on Screen"));
    auto* admin = named(new QGroupBox(QStringLiteral("Administrator Username and Password"), general), "frameAdmin");
    auto* adminGrid = new QGridLayout(admin);
    m_userName = edit(admin, "txtUserName");
    m_password = edit(admin, "txtPassword");
    m_password->setEchoMode(QLineEdit::Password);
    auto* pwdInfo = button(admin, "cmdPWDInfo", QStringLiteral("i"));
    pwdInfo->setMaximumWidth(32);
    adminGrid->addWidget(label(admin, "Label2", QStringLiteral("Administrator Username")), 0, 0);
    adminGrid->addWidget(m_userName, 0, 1, 1, 2);
    adminGrid->addWidget(label(admin, "Label3", QStringLiteral("Administrator Password")), 1, 0);
    adminGrid->addWidget(m_password, 1, 1);
    adminGrid->addWidget(pwdInfo, 1, 2);
    auto* version = button(general, "cmdVersionInfo", QStringLiteral("Version Info"));
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(database);
    generalLayout->addWidget(m_center);
    generalLayout->addWidget(admin);
    generalLayout->addWidget(version, 0, Qt::AlignLeft);
    generalLayout->addStretch();

    // IP Telephony
    auto* ip = named(new QGroupBox(QStringLiteral("IP Telephony"), m_pages), "FrameIPTelephony");
    m_enableIP = check(ip, "chkEnableIPTelephony", QStringLiteral("Enable IP Telephony on this machine"));
    auto* client = named(new QGroupBox(QStringLiteral("Telephone Client"), ip), "frameTelephoneClient");
    auto* clientGrid = new QGridLayout(client);
    m_zorvane = named(new QRadioButton(QStringLiteral("Use Zorvane as Telephone Client"), client), "optZorvane");
    m_helloWorld = named(new QRadioButton(QStringLiteral("Use Hello World! as Telephone Client (Obsolete)"), client),
        "optHelloWorld");
    m_provider = named(new QComboBox(client), "cboTelephonyProvider");
    m_provider->setEditable(true);
    m_delay = edit(client, "txtTelephonyServerDelay");
    m_delay->setToolTip(QStringLiteral("Delay of the thelephony provider's server to terminate a phonecall. For accounting "
                                       "purposes, this delay is added  to the effective length of a phonecall "));
    m_callFile = edit(client, "txtCallInfoFile");
    auto* browseCall = button(client, "cmdBrowseCallFile", QStringLiteral("..."));
    browseCall->setMaximumWidth(32);
    clientGrid->addWidget(m_zorvane, 0, 0, 1, 3);
    clientGrid->addWidget(m_helloWorld, 1, 0, 1, 3);
    clientGrid->addWidget(label(client, "lblTelephonyProvider", QStringLiteral("Telephony Provider")), 2, 0);
    clientGrid->addWidget(m_provider, 2, 1, 1, 2);
    clientGrid->addWidget(label(client, "Label4", QStringLiteral("Telephony Provider's Server Delay in Seconds:")), 3, 0);
    clientGrid->addWidget(m_delay, 3, 1, 1, 2);
    clientGrid->addWidget(label(client, "lblCallInformationFile", QStringLiteral("Hello World! Call Informationfile ")), 4, 0);
    clientGrid->addWidget(m_callFile, 4, 1);
    clientGrid->addWidget(browseCall, 4, 2);
    auto* log = named(new QGroupBox(QStringLiteral("Call Logging"), ip), "frameIPLog");
    auto* logGrid = new QGridLayout(log);
    m_logCalls = check(log, "chkLogCalls", QStringLiteral("Log Calls"));
    m_logFile = edit(log, "txtCallLogFile");
    auto* browseLog = button(log, "cmdBrowseCallLogFile", QStringLiteral("..."));
    browseLog->setMaximumWidth(32);
    auto* viewLog = button(log, "cmdViewLog", QStringLiteral("&Show Log"));
    logGrid->addWidget(m_logCalls, 0, 0, 1, 3);
    logGrid->addWidget(label(log, "Label5", QStringLiteral("Local Call Logfile")), 1, 0);
    logGrid->addWidget(m_logFile, 1, 1);
    logGrid->addWidget(browseLog, 1, 2);
    logGrid->addWidget(viewLog, 2, 0);
    auto* ipLayout = new QVBoxLayout(ip);
    ipLayout->addWidget(m_enableIP);
    ipLayout->addWidget(client);
    ipLayout->addWidget(log);
    ipLayout->addStretch();

    // Browser settings
    auto* browser = named(new QGroupBox(QStringLiteral("Browser Settings"), m_pages), "frameBrowser");
    auto* browserGrid = new QGridLayout(browser);
    m_browser = edit(browser, "txtBrowserName");
    m_endOnIdle = check(browser, "chkEndBrowserOnIdleTime", QStringLiteral("End Browser when Client is idle"));
    m_idle = named(new QSlider(Qt::Horizontal, browser), "SlideIdleTime");
    m_idle->setRange(1, 15);
    m_idle->setTickPosition(QSlider::TicksBelow);
    auto* endNow = button(browser, "cmdEndAllBrowserInstances", QStringLiteral("Close Browser now"));
    browserGrid->addWidget(label(browser, "Label7", QStringLiteral("Browser Process Name")), 0, 0);
    browserGrid->addWidget(m_browser, 0, 1);
    browserGrid->addWidget(m_endOnIdle, 1, 0, 1, 2);
    browserGrid->addWidget(label(browser, "Label6", QStringLiteral("Idle Time in Minutes")), 2, 0);
    browserGrid->addWidget(m_idle, 2, 1);
    browserGrid->addWidget(endNow, 3, 0);
    browserGrid->setRowStretch(4, 1);

    // Security
    auto* security = named(new QGroupBox(QStringLiteral("Security"), m_pages), "FrameSecurity");
    auto* computer = named(new QGroupBox(QStringLiteral("Computer Security (Ctrl+Alt+Del Options)"), security),
        "frameComputerSecurity");
    auto* computerLayout = new QVBoxLayout(computer);
    m_noTaskManager = check(computer, "chkNoTaskManager", QStringLiteral("Disable Task Manager"));
    m_noShutDown = check(computer, "chkNoShutDown", QStringLiteral("Disable Shut Down"));
    m_noLogoff = check(computer, "chkNoLogoff", QStringLiteral("Disable Logoff"));
    m_noLock = check(computer, "chkNoLockComputer", QStringLiteral("Disable Lock Computer"));
    m_noChangePwd = check(computer, "chkNoChangePwd", QStringLiteral("Disable Change Password"));
    for (QCheckBox* box : {m_noTaskManager, m_noShutDown, m_noLogoff, m_noLock, m_noChangePwd})
        computerLayout->addWidget(box);
    auto* control = named(new QGroupBox(QStringLiteral("Computer Control"), security), "frameShutDown");
    auto* controlLayout = new QHBoxLayout(control);
    auto* restart = button(control, "cmdRestartComputer", QStringLiteral("Restart"));
    auto* logoff = button(control, "cmdLogoff", QStringLiteral("Logoff"));
    auto* shutDown = button(control, "cmdShutDown", QStringLiteral("Shut Down"));
    controlLayout->addWidget(restart);
    controlLayout->addWidget(logoff);
    controlLayout->addWidget(shutDown);
    auto* securityLayout = new QVBoxLayout(security);
    securityLayout->addWidget(computer);
    securityLayout->addWidget(control);
    securityLayout->addStretch();

    for (QWidget* page : {static_cast<QWidget*>(general), static_cast<QWidget*>(ip), static_cast<QWidget*>(browser),
             static_cast<QWidget*>(security)})
        m_pages->addWidget(page);

    auto* topic = label(this, "PicTopic", QString());
    topic->setPixmap(bannerPicture(520, 40));
    auto* info = label(this, "PicInfo", QString());
    info->setPixmap(bannerPicture(520, 8));
    auto* ok = button(this, "CmdOK", QStringLiteral("&OK"));
    auto* end = button(this, "cmdEnd", QStringLiteral("&Terminate Client"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(end);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(topic);
    layout->addWidget(message);
    layout->addWidget(m_tabs);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);
    layout->addWidget(info);

    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    connect(m_useSQLServer, &QCheckBox::toggled, this, [this, browse](bool checked) {
        m_dataBase->setEnabled(!checked);
        browse->setEnabled(!checked);
    });
    connect(m_zorvane, &QRadioButton::toggled, this, &OptionsWindow::telephoneClientChosen);
    connect(ok, &QPushButton::clicked, this, [this] {
        bool closeIt = false;
        passOver([&] { closeIt = m_presenter->ok(values(), m_clearLoginBoxes); });
        if (closeIt)
            close();
    });
    connect(end, &QPushButton::clicked, this, [this] { passOver([&] { m_presenter->terminate(values()); }); });
    connect(test, &QPushButton::clicked, this,
        [this] { passOver([&] { m_presenter->testConnection(m_dataBase->text(), m_useSQLServer->isChecked()); }); });
    connect(transfer, &QPushButton::clicked, this, [this] { passOver([&] { m_presenter->transferData(); }); });
    connect(version, &QPushButton::clicked, this, [this] { passOver([&] { m_presenter->versionInfo(); }); });
    connect(viewLog, &QPushButton::clicked, this, [this] { passOver([&] { m_presenter->viewLog(); }); });
    connect(pwdInfo, &QPushButton::clicked, this, [this] { passOver([&] { m_presenter->showPassword(); }); });
    connect(m_presenter, &OptionsPresenter::passwordShownChanged, this,
        [this](bool shown) { m_password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
    connect(endNow, &QPushButton::clicked, this, [this] { m_presenter->endBrowsers(); });
    connect(logoff, &QPushButton::clicked, this, [this] { m_presenter->shutDown(0); });
    connect(restart, &QPushButton::clicked, this, [this] { m_presenter->shutDown(2); });
    connect(shutDown, &QPushButton::clicked, this, [this] { m_presenter->shutDown(1); });
    const auto browseInto = [this](QLineEdit* field) {
        passOver([&] {
            if (const auto file = m_presenter->browse(field->text()))
                field->setText(*file);
        });
    };
    connect(browse, &QPushButton::clicked, this, [this, browseInto] { browseInto(m_dataBase); });
    connect(browseCall, &QPushButton::clicked, this, [this, browseInto] { browseInto(m_callFile); });
    connect(browseLog, &QPushButton::clicked, this, [this, browseInto] { browseInto(m_logFile); });

    for (QLineEdit* field : {m_dataBase, m_userName, m_password})
        field->installEventFilter(this);
    renderSettings();
    selectTab(0);
    end->setFocus();
    message->setText(windowTitle());
}

bool OptionsWindow::eventFilter(QObject* watched, QEvent* event)
{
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
    m_provider->clear();
    fillTelephonyProviders();
    const OptionsValues v = m_presenter->renderSettings();
    m_dataBase->setText(v.dataBase);
    m_userName->setText(v.adminUserName);
    m_password->clear();
    m_useSQLServer->setChecked(v.useSQLServer);
    m_dataBase->setEnabled(!v.useSQLServer);
    findChild<QPushButton*>(QStringLiteral("cmdBrowse"))->setEnabled(!v.useSQLServer);
    m_callFile->setText(v.callInfoFile);
    m_enableIP->setChecked(v.enableIPTelephony);
    m_logCalls->setChecked(v.logCalls);
    m_logFile->setText(v.callLogFile);
    m_browser->setText(v.browserName);
    m_idle->setValue(v.idleTime);
    m_endOnIdle->setChecked(v.endBrowserOnIdle);
    m_zorvane->setChecked(v.useZorvane);
    m_helloWorld->setChecked(!v.useZorvane);
    m_provider->setEditText(v.telephonyProvider);
    m_center->setChecked(v.centerOnScreen);
    m_delay->setText(v.serverDelay);
    m_noChangePwd->setChecked(v.noChangePassword);
    m_noLock->setChecked(v.noLockComputer);
    m_noLogoff->setChecked(v.noLogoff);
    m_noShutDown->setChecked(v.noShutDown);
    m_noTaskManager->setChecked(v.noTaskManager);
    telephoneClientChosen();
}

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
    m_tabs->setCurrentIndex(index);
    m_pages->setCurrentIndex(index);
}

void OptionsWindow::telephoneClientChosen()
{
    const bool own = m_zorvane->isChecked();
    m_callFile->setEnabled(!own);
    findChild<QLabel*>(QStringLiteral("lblCallInformationFile"))->setEnabled(!own);
    findChild<QLabel*>(QStringLiteral("lblTelephonyProvider"))->setEnabled(own);
    m_provider->setEnabled(own);
}

} // namespace cafe::client
