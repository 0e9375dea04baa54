#include "admin/windows/frmMain.h"

#include "admin/core/ListWindow.h"
#include "admin/core/MainWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/windows/AccessKeyYield.h"
#include "admin/windows/AltLetterTypesNothing.h"
#include "admin/windows/PeopleWindows.h"
#include "admin/windows/Pictures.h"
#include "admin/windows/WorkArea.h"
#include "admin/windows/frmListWindow.h"
#include "admin/windows/StaffWindows.h"
#include "admin/windows/WorkstationWindows.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

namespace cafe::admin {

namespace {

// Closing a list window by its title bar unloads it, so the next command loads a fresh one.
class ListSubWindow final : public QMdiSubWindow {
public:
    ListSubWindow(ListWindows& windows, QString formName) : m_windows(windows), m_formName(std::move(formName)) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        hide();
        m_windows.unload(m_formName);
    }

private:
    ListWindows& m_windows;
    QString m_formName;
};

QPushButton* quickButton(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

} // namespace

frmMain::frmMain(MainWindow& presenter, ListWindows& windows, modGeneral& general, QWidget* parent)
    : QMainWindow(parent), m_presenter(presenter), m_windows(windows)
{
    setObjectName(QStringLiteral("frmMain"));

    auto* fileMenu = menuBar()->addMenu(QStringLiteral("&Datei"));
    fileMenu->setObjectName(QStringLiteral("mnuFile"));
    auto* lock = fileMenu->addAction(QStringLiteral("&Applikation sperren"));
    lock->setObjectName(QStringLiteral("MnuLockApplication"));
    lock->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(lock, &QAction::triggered, this, [this] { m_presenter.MnuLockApplication_Click(); });
    fileMenu->addSeparator();
    auto* exit = fileMenu->addAction(QStringLiteral("&Beenden"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    // F10 opens the bar's first menu (a list window's own while they stand there), as Alt+letter opens any.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        for (QAction* a : menuBar()->actions())
            if (a->isVisible() && a->isEnabled() && a->menu()) {
                menuBar()->setActiveAction(a);
                return;
            }
    });

    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("ControlHolder"));
    auto* strip = new QHBoxLayout(holder);
    strip->setContentsMargins(6, 4, 6, 4);
    auto* tourist = quickButton("cmdCreateTouristAccount", QStringLiteral("&Gastaccount"), holder);
    auto* manage = quickButton("cmdManageUser", QStringLiteral("&User bearbeiten"), holder);
    auto* online = quickButton("cmdLoggedInUsers", QStringLiteral("&Online Users"), holder);
    auto* newUser = quickButton("cmdNewUser", QStringLiteral("Neuer &User"), holder);
    auto* newOrder = quickButton("cmdNewOrder", QStringLiteral("&Neue Bestellung"), holder);
    for (auto* b : {tourist, manage, online, newUser, newOrder}) {
        strip->addWidget(b);
        // After the command and any message of it: queued behind both.
        connect(b, &QPushButton::clicked, this, &frmMain::keysBackToWorkArea, Qt::QueuedConnection);
    }
    // The other quick commands come with the customer and order windows.
    connect(online, &QPushButton::clicked, this, [&general] { general.showLoggedInUsers(); });
    strip->addSpacing(12);

    auto* users = new QLabel(QStringLiteral("Users"), holder);
    users->setObjectName(QStringLiteral("txtUsers"));
    m_cafeLoad = new QProgressBar(holder);
    m_cafeLoad->setObjectName(QStringLiteral("ProgressCafeLoad"));
    m_cafeLoad->setToolTip(QStringLiteral("Current logged in Users"));
    m_cafeLoad->setTextVisible(false);
    m_cafeLoad->setFixedWidth(110);
    auto* rate = new QLabel(QStringLiteral("Rate"), holder);
    rate->setObjectName(QStringLiteral("Text1"));
    m_currentRate = new QProgressBar(holder);
    m_currentRate->setObjectName(QStringLiteral("ProgressCurrentRate"));
    m_currentRate->setToolTip(QStringLiteral("Current Cafe Rate"));
    m_currentRate->setTextVisible(false);
    m_currentRate->setFixedWidth(110);
    m_queue = new QLabel(holder);
    m_queue->setObjectName(QStringLiteral("txtQueue"));
    m_queue->setMinimumWidth(70);
    m_picOrderStatus = new QLabel(holder);
    m_picOrderStatus->setObjectName(QStringLiteral("picOrderStatus"));
    m_picOrderStatus->setPixmap(orderPicture(28, false));
    m_picNewOrder = new QLabel(holder);
    m_picNewOrder->setObjectName(QStringLiteral("picNewOrder"));
    m_picNewOrder->setPixmap(orderPicture(28, true));
    m_picOrderStatus->installEventFilter(this);
    m_picNewOrder->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{users, m_cafeLoad, rate, m_currentRate, m_queue,
             m_picOrderStatus, m_picNewOrder})
        strip->addWidget(w);
    strip->addStretch();

    m_mdi = new QMdiArea(this);
    m_mdi->installEventFilter(this);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    new AccessKeyYield(*m_mdi, *menuBar(), {tourist, manage, online, newUser, newOrder});
    new AltLetterTypesNothing(this);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(holder);
    layout->addWidget(m_mdi, 1);
    setCentralWidget(central);

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(statusBar());
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        statusBar()->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }
    m_panels[0]->setMinimumWidth(160);
    m_panels[1]->setMinimumWidth(220);

    connect(&m_presenter, &MainWindow::changed, this, &frmMain::refresh);
    // As high as the work area's room below the top, its frame included, so the work area holds the search whole
    // on the counter's screen; as wide as asked.
    auto* fit = new WorkAreaFit(*this);
    connect(&m_presenter, &MainWindow::placeRequested, this, [this, fit](int left, int top, int width) {
        if (width > 0)
            fit->fit(QPoint(left, top), width);
        else
            move(left, top);
    });
    connect(&m_windows, &ListWindows::loaded, this, &frmMain::addListWindow);
    connect(&m_windows, &ListWindows::unloading, this, &frmMain::removeListWindow);
    resize(1000, 700);
    refresh();
}

void frmMain::keysBackToWorkArea()
{
    // A quick button keeps no keys: they go back to the active window of the work area (a list the command
    // opened, or the one they came from), where Ctrl+F4 and that window's keys work.
    QMdiSubWindow* active = m_mdi->activeSubWindow();
    QWidget* focus = focusWidget();
    if (!active || !active->isVisible() || !active->widget() || (focus && active->isAncestorOf(focus)))
        return;
    if (focus && !qobject_cast<QPushButton*>(focus))
        return;
    QWidget* last = active->widget()->focusWidget();
    (last && last->isVisible() && last->isEnabled() ? last : active->widget())->setFocus(Qt::OtherFocusReason);
}

void frmMain::refresh()
{
    setWindowTitle(m_presenter.caption());
    setEnabled(m_presenter.isEnabled());
    const quint32 rgb = m_presenter.backColor();
    m_mdi->setBackground(QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)));
    m_cafeLoad->setRange(m_presenter.ProgressCafeLoad().minimum(), m_presenter.ProgressCafeLoad().maximum());
    m_cafeLoad->setValue(m_presenter.ProgressCafeLoad().value());
    m_currentRate->setRange(m_presenter.ProgressCurrentRate().minimum(), m_presenter.ProgressCurrentRate().maximum());
    m_currentRate->setValue(m_presenter.ProgressCurrentRate().value());
    for (const auto& [bar, gauge] : {std::pair{m_cafeLoad, &m_presenter.ProgressCafeLoad()},
             std::pair{m_currentRate, &m_presenter.ProgressCurrentRate()}}) {
        bar->setFormat(gauge->text());
        bar->setTextVisible(!gauge->text().isEmpty());
    }
    m_queue->setText(m_presenter.txtQueue());
    m_picNewOrder->setVisible(m_presenter.picNewOrderVisible());
    m_picOrderStatus->setVisible(m_presenter.picOrderStatusVisible());
    for (int i = 0; i < 3; ++i)
        m_panels[i]->setText(m_presenter.panelText(i + 1));
}

void frmMain::addListWindow(ListWindow* window)
{
    if (openWorkstationDialog(m_windows, *window, this, m_closedWindows)
        || openStaffWindow(m_windows, *window, this, m_closedWindows))
        return;
    // A hidden twin would measure and follow every row the dialog shows.
    if (m_isDialogList && m_isDialogList(window->formName()))
        return;
    auto* sub = new ListSubWindow(m_windows, window->formName());
    auto* widget = new frmListWindow(*window);
    extendPeopleWindow(*widget, *window);
    sub->setWidget(widget);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    m_mdi->addSubWindow(sub);
    sub->resize(900, 420);
    sub->hide();
    m_subWindows.insert(window, sub);
    connect(window, &ListWindow::showRequested, sub, [this, sub, widget](bool) {
        // A window that opens does so inside the work area, wide enough for its columns' texts as far as the area
        // has room; one already open stays where and as it was put.
        const bool opening = !sub->isVisible();
        if (opening)
            keepInsideWorkArea(*sub);
        sub->show();
        if (opening && widget->widthLacking() > 0) {
            sub->resize(sub->width() + widget->widthLacking(), sub->height());
            keepInsideWorkArea(*sub);
        }
        sub->raise();
        // Keys go to the list at once, also once a dialog that opened it has closed.
        m_mdi->setActiveSubWindow(sub);
        if (auto* list = sub->widget()->findChild<QTableView*>())
            list->setFocus();
    });
}

void frmMain::removeListWindow(ListWindow* window)
{
    if (QMdiSubWindow* sub = m_subWindows.take(window)) {
        m_mdi->removeSubWindow(sub);
        sub->hide();
        sub->deleteLater();
    }
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (!m_presenter.MDIForm_QueryUnload()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+F4 closes the active window of the work area, as the staff know it, also where the platform's own
    // close key of such a window is only Ctrl+W (X11). Taken before any shortcut, so it never competes with one.
    if (watched == m_mdi && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_F4)) {
            if (event->type() == QEvent::KeyPress)
                if (QMdiSubWindow* active = m_mdi->activeSubWindow())
                    active->close();
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_picNewOrder) {
            m_presenter.picNewOrder_Click();
            return true;
        }
        if (watched == m_picOrderStatus) {
            m_presenter.picOrderStatus_Click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace cafe::admin
