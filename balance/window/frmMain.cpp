/*
 * Turns menu choices into calls on the program and its command object, and shows their results in
 * one grid and a four-panel status bar. Results come back as signals that the constructor
 * connects: texts, colours, tray changes and the running flag, which disables the guarded menu
 * items. The list model also serves as the view of the program's log, so it is attached on
 * construction and detached on destruction. Hiding to the tray and closing are separate paths, and
 * only closing calls the exit callback.
 */
#include "balance/window/frmMain.h"

#include "balance/core/BalanceError.h"
#include "balance/window/frmMessages.h"
#include "common/Prompter.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QUrl>

namespace cafe::balance {

using namespace std::chrono_literals;

namespace {

// Draws the image of a cell (the list's images 1 and 2, the log's severities).
class IconDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The number under Qt::UserRole picks the image. A cell without that data converts to 0 and
    // keeps its plain look.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int image = index.data(Qt::UserRole).toInt();
        if (image > 0) {
            option->features |= QStyleOptionViewItem::HasDecoration;
            // The list's numbers differ from those of balanceIcon: 1 becomes 3 (red), 2 stays 2
            // (green), and 3 or more becomes 4 (amber).
            option->icon = balanceIcon(image == 1 ? 3 : image == 2 ? 2 : 4); // list images: failed, fine, warning
            option->decorationSize = QSize(14, 14);
        }
    }
};

void openDocument(const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

} // namespace

// The command object takes a reference to the list, so m_list must stay declared before m_commands
// in the class: members are built in declaration order, whatever the order written here.
frmMain::frmMain(BalanceProgram& program, TrayFacility& tray, QWidget* parent)
    : QMainWindow(parent), m_program(program), m_tray(tray), m_list(program), m_commands(program, m_list)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(program.caption());
    setWindowIcon(balanceIcon(1));
    m_display = new QTableView(this);
    m_display->setObjectName(QStringLiteral("Display"));
    m_display->setModel(&m_list);
    m_display->setItemDelegate(new IconDelegate(m_display));
    // Whole-row selection matters to selectedRow() and selectedRows(), because the selection model
    // reports a row there only when all its columns are selected.
    m_display->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_display->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_display->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_display->setTabKeyNavigation(false);
    m_display->verticalHeader()->hide();
    m_display->verticalHeader()->setDefaultSectionSize(20);
    m_display->setShowGrid(false);
    m_display->horizontalHeader()->setHighlightSections(false);
    setCentralWidget(m_display);
    // The log now holds a pointer to a member of this window, which the destructor has to take
    // back.
    m_program.log().setView(&m_list);

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(false);
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        m_panels[i]->setMinimumWidth(10);
        statusBar()->addWidget(m_panels[i]);
    }
    m_panels[0]->setText(program.shownDatabase());
    m_panels[1]->setText(program.localCafe().CafeID);
    m_panels[2]->setText(appVersion());
    m_panels[3]->setText(program.localStatus());
    m_display->viewport()->installEventFilter(this);
    buildMenus();
    resize(800, 480);

    connect(&m_program, &BalanceProgram::captionChanged, this, &QWidget::setWindowTitle);
    // Panel numbers in the signal start at 1, so panel 4 is m_panels[3]. Numbers outside 1 to 4
    // are ignored.
    connect(&m_program, &BalanceProgram::panelChanged, this, [this](int panel, const QString& text) {
        if (panel >= 1 && panel <= 4)
            m_panels[panel - 1]->setText(text);
    });
    // The outcome's colour frames the grid: painted under the rows, red would leave their texts ("Error" above all)
    // hard to read.
    connect(&m_program, &BalanceProgram::backgroundChanged, this, [this](const QColor& colour) {
        // The selector matches the object name given to the grid above, so the two must change
        // together. An invalid colour clears the style sheet and with it the frame.
        m_display->setStyleSheet(colour.isValid()
                ? QStringLiteral("QTableView#Display { border: 6px solid %1; }").arg(colour.name())
                : QString());
    });
    // The item is found by its object name, which stays fixed while the caption changes.
    connect(&m_program, &BalanceProgram::scheduleMenuChanged, this,
            [this](const QString& caption) { action(QStringLiteral("mnuToggleScheduledBalance"))->setText(caption); });
    connect(&m_program, &BalanceProgram::runningChanged, this, &frmMain::setRunning);
    connect(&m_program, &BalanceProgram::trayInfoChanged, this, [this](int icon, const QString& tip) {
        // Until the tray has accepted the icon once, there is nothing to update.
        if (m_trayEverAdded)
            m_tray.setInfo(balanceIcon(icon), tip);
    });
    // A reset can bring other columns with other shares, so the widths are worked out anew. The
    // grid was given the model earlier, so its own reset handling runs before this slot.
    connect(&m_list, &MainList::modelReset, this, &frmMain::applyColumnShares);
    // Keeps the newest row in sight as rows arrive.
    connect(&m_list, &MainList::rowAdded, this, [this](int row) { m_display->scrollTo(m_list.index(row, 0)); });
    connect(&m_tray, &TrayFacility::activated, this, [this] {
        raise();
        activateWindow();
    });
    // The fourth panel is refreshed twice a second, so a text that panelChanged puts there lasts
    // only until the next tick. The timer is kept in a member because its callback uses this
    // window.
    m_renderStatus = m_program.clock().every(500ms, [this] { m_panels[3]->setText(m_program.localStatus()); });
}

frmMain::~frmMain()
{
    // The program outlives the window, so its log must drop the pointer before m_list is
    // destroyed.
    m_program.log().setView(nullptr);
    m_renderStatus.reset();
}

// Makes one menu item and files it under its object name, by which action() finds it later. An
// empty key leaves it without a shortcut, and an empty function leaves it without effect. Items
// marked guardedDuringRun join m_guarded, the list that setRunning() switches off and on.
QAction* frmMain::add(QMenu* menu, const char* name, const QString& caption, const QKeySequence& key,
                      std::function<void()> action, bool guardedDuringRun)
{
    auto* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    if (action)
        connect(a, &QAction::triggered, this, [action] { action(); });
    if (guardedDuringRun)
        m_guarded << a;
    return a;
}

// Builds the menus from left to right. A trailing true marks an item as unavailable during a run.
// Commands that work on list rows read the selection at the moment they are triggered, not when
// the menu is built.
void frmMain::buildMenus()
{
    auto* bar = menuBar();
    auto menu = [bar](const char* name, const QString& caption) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    // Kept in a member because HideShow() also hands this menu to the tray icon as its context
    // menu.
    m_fileMenu = menu("mnuFile", "File");
    add(m_fileMenu, "mnuFileNew", "New", QKeySequence(Qt::CTRL | Qt::Key_N), nullptr)->setVisible(false);
    add(m_fileMenu, "mnuFileViewSettings", "View Settings", QKeySequence(Qt::CTRL | Qt::Key_O),
        [this] { openDocument(m_program.paths().iniFile()); });
    add(m_fileMenu, "mnuReloadSettings", "Reload Settings", QKeySequence(Qt::CTRL | Qt::Key_R),
        [this] { m_program.LoadSettings(); }, true);
    add(m_fileMenu, "mnuToggleScheduledBalance", "Start Scheduled Balance", QKeySequence(Qt::Key_F5),
        [this] { m_program.StartScheduledBalance(); }, true);
    add(m_fileMenu, "mnuShowMessageWindow", "Show Message Window", QKeySequence(Qt::CTRL | Qt::Key_M), [this] {
        if (m_messages) {
            m_messages->show();
            m_messages->raise();
        }
    });
    add(m_fileMenu, "mnuHideShow", "Minimize to System Tray", {}, [this] { HideShow(); });
    // Exit goes through close(), so the menu item and the close box share the shutdown in
    // closeEvent().
    add(m_fileMenu, "mnuFileExit", "Exit", QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });

    QMenu* edit = menu("mnuEdit", "Edit");
    edit->menuAction()->setVisible(false);
    add(edit, "mnuSetDateLastmodified", "Set DateLastModified", {},
        [this] { m_commands.setDateLastmodified(selectedRows()); }, true);

    QMenu* prod = menu("mnuProduction", "Production");
    add(prod, "mnuViewProductionUsers", "View Users", QKeySequence(Qt::CTRL | Qt::Key_F1),
        [this] { m_commands.viewProduction(QStringLiteral("Users")); }, true);
    add(prod, "mnuViewProductionAccounts", "View Accounts", QKeySequence(Qt::CTRL | Qt::Key_F2),
        [this] { m_commands.viewProduction(QStringLiteral("Accounts")); }, true);
    add(prod, "mnuDataClearBalanceFlags", "Clear Balance Flags", {},
        [this] { m_commands.data().RunClearProductionBalanceFlags(); }, true);
    add(prod, "mnuBalanceProductionDatabase", "Balance Production Database", {},
        [this] { m_commands.data().RunBalanceProduction(); }, true);

    QMenu* balance = menu("mnuBalance", "Balance");
    add(balance, "mnuDataCollectBalanceData", "Collect Data", {}, [this] { m_commands.data().RunCollectData(false); }, true);
    add(balance, "mnuVieBalanceUsers", "View Users", QKeySequence(Qt::SHIFT | Qt::Key_F1),
        [this] { m_commands.viewBalance(QStringLiteral("Users")); }, true);
    add(balance, "mnuViewBalanceAccounts", "View Accounts", QKeySequence(Qt::SHIFT | Qt::Key_F2),
        [this] { m_commands.viewBalance(QStringLiteral("Accounts")); }, true);
    add(balance, "mnuCompactDatabase", "Compact Database", QKeySequence(Qt::Key_F9),
        [this] { m_commands.data().RunCompactBalanceDatabase(); }, true);
    add(balance, "mnuBalanceMergeNetworkdata", "Merge Network Data", {},
        [this] { m_commands.mergeNetworkData(selectedRow()); }, true);
    add(balance, "mnuCleanupSelectedCafe", "Cleanup Selected Cafe", {},
        [this] { m_commands.cleanupSelectedCafe(selectedRow()); }, true);
    add(balance, "mnuBalanceDelete", "Balance Delete", {}, [this] { m_commands.data().RunBalanceDeleteNext(); }, true);
    add(balance, "mnuDataClearBalanceDatabase", "Clear Balance Database", {},
        [this] { m_commands.data().RunDeleteBalanceData(); }, true);

    QMenu* net = menu("mnuNetworking", "Network");
    add(net, "mnuProductionViewNetworkCafes", "View Cafes", QKeySequence(Qt::CTRL | Qt::Key_C),
        [this] { m_commands.viewProduction(QStringLiteral("Network Cafes")); }, true);
    // The messages window is opened after the connect call, and only if one was set.
    add(net, "mnuNetworkingConnectTo", "Connect To", {}, [this] {
        m_commands.connectTo(selectedRow());
        if (m_messages)
            m_messages->show();
    }, true);
    add(net, "mnuNetworkingConnectToAll", "Connect To All", QKeySequence(Qt::CTRL | Qt::Key_T), [this] {
        m_program.ConnectToAll();
        if (m_messages)
            m_messages->show();
    }, true);
    // These three are not guarded, so they stay enabled while a run is going on.
    add(net, "mnuFullDatabaseSync", "Full Database Balance!", {}, [this] { m_program.BalanceNow(true); });
    add(net, "mnuBalanceNow", "Balance Now!", {}, [this] { m_program.BalanceNow(false); });
    add(net, "mnuResetNetwork", "Reset!", {}, [this] { m_program.ResetNetwork(); });

    QMenu* conn = menu("mnuConnections", "Connections");
    add(conn, "mnuViewConnections", "View Connections", {}, [this] { m_list.renderConnections(); });
    add(conn, "MnuResetConnections", "Reset Connections", {}, [this] { m_program.ResetConnectionsConfirmed(); });
    add(conn, "mnuQueryStatus", "Query Status", QKeySequence(Qt::Key_F11), [this] { m_program.QueryStatusAll(); });
    add(conn, "mnuQuerySettings", "Query Settings", QKeySequence(Qt::Key_F12), [this] { m_program.QuerySettings(); });

    QMenu* ftp = menu("mnuFtp", "FTP");
    add(ftp, "mnuFTPTestConnection", "Test Connection", {}, [this] { m_commands.ftpTestConnection(); }, true);
    add(ftp, "mnuFTPListFiles", "List Files", {}, [this] { m_commands.ftpListFiles(); }, true);
    add(ftp, "mnuFTPUploadFile", "Upload File...", {}, [this] { m_commands.ftpUploadFile(); }, true);
    add(ftp, "mnuDownloadFile", "Download File...", {}, [this] { m_commands.ftpDownloadFile(selectedRow()); }, true);
    add(ftp, "mnuDeleteFile", "Delete File", {}, [this] { m_commands.ftpDeleteFile(selectedRow()); }, true);

    QMenu* log = menu("mnuLog", "Log");
    add(log, "mnuOpenLogFile", "Open Log File", {}, [this] { openDocument(m_program.paths().logFile()); });
    add(log, "mnuViewCurrentLog", "View Current", {}, [this] { m_list.renderLog(); });
    add(log, "mnuSaveCurrentLog", "Save Current", {}, [this] { m_program.log().saveLog(); });
    add(log, "mnuLogClear", "Clear All Logs", {}, [this] { m_commands.clearAllLogs(); });

    QMenu* help = menu("mnuHelp", "Help");
    add(help, "mnuHelpHelp", "User Manual", QKeySequence(Qt::Key_F1),
        [this] { openDocument(m_program.paths().file(QStringLiteral("KolmBalanceHelp.htm"))); });
    add(help, "mnuHelpAbout", "About", {},
        [this] { m_program.prompter().tell(m_commands.aboutText(), applicationTitle(), Icon::Information); });

    QMenu* debug = menu("mnuDebug", "Debug");
    debug->menuAction()->setVisible(false);
    add(debug, "mnuWaitForMessage", "Wait for Message", {}, nullptr);
    add(debug, "mnuDebugScheduledBalance", "Debug Scheduled Balance", {}, [this] { m_program.ScheduledBalance(false); });
}

// Searches the children at all depths, since the items belong to their menus and not directly to
// the window. It gives null for an unknown name, and the callers in this class use the result
// unchecked, so the names they pass must match those in buildMenus().
QAction* frmMain::action(const QString& objectName) const { return findChild<QAction*>(objectName); }

// A disabled action ignores its shortcut too, so F9, for example, does nothing during a run.
void frmMain::setRunning(bool running)
{
    // One run at a time: the schedule and every data and FTP command wait for its end.
    for (QAction* a : m_guarded)
        a->setEnabled(!running);
}

// Gives -1 when nothing is selected, and the commands receive that value as it is. With several
// rows selected, it is the first one the selection model reports.
int frmMain::selectedRow() const
{
    const QModelIndexList rows = m_display->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QList<int> frmMain::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& i : m_display->selectionModel()->selectedRows())
        rows << i.row();
    return rows;
}

// Switches between the two states, and m_hiddenInTray records which one holds. The same menu item
// serves both ways, so its caption changes to "Open" while the window is hidden. Exit is taken out
// of the menu for that time, because the menu then hangs on the tray icon.
void frmMain::HideShow()
{
    // Without a system tray the window could not come back: it stays.
    if (!m_hiddenInTray && !m_tray.isAvailable())
        return;
    m_hiddenInTray = !m_hiddenInTray;
    if (m_hiddenInTray) {
        action(QStringLiteral("mnuFileExit"))->setVisible(false);
        action(QStringLiteral("mnuHideShow"))->setText(QStringLiteral("Open"));
        // The call to add() stands on the left of the || so that it runs on every hide. The right
        // side keeps an earlier success: once true, the flag stays true even if a later add()
        // fails.
        m_trayEverAdded = m_tray.add(balanceIcon(1), applicationTitle() + QStringLiteral(" @ ") + m_program.localCafe().CafeID,
                                     m_fileMenu)
            || m_trayEverAdded;
        hide();
    } else {
        m_tray.remove();
        show();
        action(QStringLiteral("mnuHideShow"))->setText(QStringLiteral("Minimize to System Tray"));
        action(QStringLiteral("mnuFileExit"))->setVisible(true);
    }
}

// Shuts down in a fixed order: network connections, tray icon, messages window, then the exit
// callback. The callback comes last because it ends the event loop, which closing the windows
// alone does not do here.
void frmMain::closeEvent(QCloseEvent* event)
{
    if (m_exiting) {
        event->accept();
        return;
    }
    // Set before the other steps, so that a further close event during or after them is just
    // accepted and the shutdown runs once.
    m_exiting = true;
    m_program.peers().ResetNetworkConnections();
    m_tray.remove();
    if (m_messages)
        m_messages->close();
    event->accept();
    if (onExit)
        onExit();
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    layoutPanels();
    applyColumnShares();
}

// The grid's viewport can change width while the window keeps its size, for example when a
// vertical scroll bar appears. resizeEvent() does not see that, so the columns are fitted here as
// well. The event itself is passed on.
bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_display->viewport() && event->type() == QEvent::Resize)
        applyColumnShares();
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // This event comes both when the window gains and when it loses activation. The second test
    // lets only the gain refresh the version text.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_panels[2]->setText(appVersion());
}

void frmMain::layoutPanels()
{
    // Percentages of the bar's width after 12 pixels are taken off. A bar of 800 leaves 788, which
    // gives panels of 394, 102, 102 and 197, since the integer division drops fractions. The lower
    // bound of 10 keeps a panel from vanishing in a very narrow window.
    static const int shares[4] = {50, 13, 13, 25};
    const int width = statusBar()->width() - 12;
    for (int i = 0; i < 4; ++i)
        m_panels[i]->setFixedWidth(std::max(10, width * shares[i] / 100));
}

// Shares are percentages of the viewport's width: with 600 pixels, a share of 25 gives 150. A
// column whose share is missing or zero takes the width of its contents.
void frmMain::applyColumnShares()
{
    const QList<int> shares = m_list.columnShares();
    const int width = m_display->viewport()->width();
    for (int c = 0; c < m_list.columnCount(); ++c) {
        if (c < shares.size() && shares.at(c) > 0)
            m_display->setColumnWidth(c, width * shares.at(c) / 100);
        else
            m_display->resizeColumnToContents(c);
    }
    // With shares in force, the last column takes up the pixels lost to rounding. Without them, it
    // keeps the width of its contents.
    m_display->horizontalHeader()->setStretchLastSection(!shares.isEmpty());
}

} // namespace cafe::balance
