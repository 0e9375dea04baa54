#include "admin/windows/frmSearch.h"

#include "admin/core/ListWindow.h"
#include "admin/windows/GridKeys.h"
#include "admin/windows/ListBehaviourWidget.h"
#include "admin/windows/PeopleWindows.h"
#include "admin/windows/frmListWindow.h"

#include "ui_frmSearch.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTableView>

namespace cafe::admin {

namespace {

struct SearchMenuItem {
    const char* name;
    const char* caption;
    const char* shortcut;
    void (SearchWindow::*handler)();
};

struct Menu {
    const char* name;
    const char* caption;
    QList<SearchMenuItem> items;
};

const QList<Menu>& menus()
{
    using S = SearchWindow;
    static const QList<Menu> all{
        {"mnuEdit", "&Bearbeiten",
            {{"mnSelectAll", "&Alles auswählen", "Ctrl+A", &S::mnSelectAll_Click},
                {"mnuEditSelected", "Auswahl &bearbeiten", "Ctrl+E", &S::mnuEditSelected_Click},
                {"mnuDeleteSelected", "Auswahl &löschen", "Ctrl+D", &S::mnuDeleteSelected_Click}}},
        {"mnuAction", "&Aktionen",
            {{"mnuShowSelected", "Auswahl &anzeigen", "Ctrl+S", &S::mnuShowSelected_Click},
                {"mnuLogoutSelected", "Auswahl aus&loggen", "Ctrl+L", &S::mnuLogoutSelected_Click},
                {"mnuUpgradeAccount", "Auf A&ccount buchen", "F5", &S::mnuUpgradeAccount_Click},
                {"mnuViewPayments", "&Zahlungen anzeigen", "Ctrl+P", &S::mnuViewPayments_Click},
                {"mnuConvertTouristAccount", "&Stammkundenumwandlung", nullptr,
                    &S::mnuConvertTouristAccount_Click}}},
        {"mnuReport", "&Reports",
            {{"mnuReportTurnovers", "&Umsatz Report...", "Ctrl+T", &S::mnuReportTurnovers_Click},
                {"mnuReportUsage", "&Computer Benutzungs-Report...", "Ctrl+U", &S::mnuReportUsage_Click}}},
    };
    return all;
}

} // namespace

frmSearch::frmSearch(SearchWindow& presenter, ListWindows& windows, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmSearch>())
{
    m_ui->setupUi(this);
    bind();
    setModal(false);

    QPointer<SearchWindow> p(&presenter);
    // Its menus stand in the main window's menu bar while it is the active window of the work area.
    QList<QPointer<QMenu>> own;
    auto* popup = new QMenu(this);
    for (const Menu& menu : menus()) {
        auto* m = new QMenu(QString::fromUtf8(menu.caption), this);
        m->setObjectName(QString::fromLatin1(menu.name));
        for (const SearchMenuItem& item : menu.items) {
            QAction* action = m->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(QString::fromLatin1(item.name));
            if (item.shortcut) {
                action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
                action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
                addAction(action);
            }
            connect(action, &QAction::triggered, this, [p, handler = item.handler] {
                if (p)
                    (p.data()->*handler)();
            });
        }
        popup->addMenu(m);
        own << m;
    }

    // The result grid is the list windows' "frmSearch", which the search renderers fill.
    ListWindow& results = windows.window(QStringLiteral("frmSearch"));
    auto* grid = new frmListWindow(results, this);
    grid->setObjectName(QStringLiteral("frmSearchGrid"));
    extendPeopleWindow(*grid, results);
    if (auto* message = grid->findChild<QLabel*>(QStringLiteral("lblMessage"))) {
        message->setObjectName(QStringLiteral("lblGridMessage"));
        message->hide();
    }
    QTableView* table = grid->list();
    table->setObjectName(QStringLiteral("Grid"));
    m_ui->layoutGrid->addWidget(grid);
    // The grid is made after the form's controls: Tab goes from the search button to the results, then on.
    setTabOrder(m_ui->cmdSearch, table);
    setTabOrder(table, m_ui->cmdClose);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, popup,
        [popup, table](const QPoint& at) { popup->exec(table->viewport()->mapToGlobal(at)); });
    connect(table, &QAbstractItemView::doubleClicked, this, [p] {
        if (p)
            p->Grid_DblClick();
    });
    doubleClickByKeys(*table, [p] {
        if (p)
            p->Grid_DblClick();
    });
    resize(680, 560);
    // A window of the main window's work area, at its top left corner: a list opened from it comes up on top.
    QWidget* main = parentWidget();
    QMdiArea* area = main ? main->findChild<QMdiArea*>() : nullptr;
    if (!area)
        return;
    QMdiSubWindow* frame = area->addSubWindow(this);
    m_sub = frame;
    // The work area sizes a new window to its content's least size hint; the search keeps the size set above.
    frame->resize(size() + (frame->sizeHint() - sizeHint()));
    frame->setObjectName(QStringLiteral("frmSearchWindow"));
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->hide();
    frame->move(0, 0);
    menusInMainBarWhileActive(*frame, own);
    connect(&presenter, &DialogPresenter::showRequested, frame, [frame, area] {
        frame->show();
        frame->raise();
        area->setActiveSubWindow(frame);
    });
    connect(this, &QDialog::finished, frame, &QWidget::hide);
    connect(area, &QMdiArea::subWindowActivated, this, [this, frame, p](QMdiSubWindow* active) {
        if (active != frame)
            return;
        // The first activation of an opening also chooses the focus; every one brings the hint back.
        activate();
        if (p)
            p->Form_Activate();
    });
    // Closed as a window of the work area (Ctrl+F4, its close box): the search's own Esc.
    frame->installEventFilter(this);
}

frmSearch::~frmSearch()
{
    // The frame in the work area goes with the window.
    if (m_sub)
        m_sub->deleteLater();
}

bool frmSearch::event(QEvent* event)
{
    // Inside the work area the main window's activation is not the search's own: that is its frame's.
    if (event->type() == QEvent::WindowActivate && m_sub) {
        // The main window active again with the search in front, as when a dialog over it closed (whose unload
        // cleared the status bar's hint): the search's hint comes back.
        if (isVisible() && m_sub->mdiArea() && m_sub->mdiArea()->activeSubWindow() == m_sub)
            presenter().Form_Activate();
        return QDialog::event(event);
    }
    return FormDialog::event(event);
}

void frmSearch::reject()
{
    // Esc, Ctrl+F4 and the frame's close box: its close button, which hides and unloads it.
    m_ui->cmdClose->click();
}

bool frmSearch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_sub && event->type() == QEvent::Close) {
        event->ignore();
        reject();
        return true;
    }
    return FormDialog::eventFilter(watched, event);
}

} // namespace cafe::admin
