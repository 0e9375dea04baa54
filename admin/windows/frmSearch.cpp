#include "admin/windows/frmSearch.h"

#include "admin/core/ListWindow.h"
#include "admin/windows/PeopleWindows.h"
#include "admin/windows/frmListWindow.h"

#include "ui_frmSearch.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTableView>

namespace cafe::admin {

namespace {

struct MenuItem {
    const char* name;
    const char* caption;
    const char* shortcut;
    void (SearchWindow::*handler)();
};

struct Menu {
    const char* name;
    const char* caption;
    QList<MenuItem> items;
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
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    auto* popup = new QMenu(this);
    for (const Menu& menu : menus()) {
        QMenu* m = bar->addMenu(QString::fromUtf8(menu.caption));
        m->setObjectName(QString::fromLatin1(menu.name));
        for (const MenuItem& item : menu.items) {
            QAction* action = m->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(QString::fromLatin1(item.name));
            if (item.shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
            connect(action, &QAction::triggered, this, [p, handler = item.handler] {
                if (p)
                    (p.data()->*handler)();
            });
        }
        popup->addMenu(m);
    }
    layout()->setMenuBar(bar);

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
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, popup,
        [popup, table](const QPoint& at) { popup->exec(table->viewport()->mapToGlobal(at)); });
    connect(table, &QAbstractItemView::doubleClicked, this, [p] {
        if (p)
            p->Grid_DblClick();
    });
    resize(680, 560);
    // It loads at the top left corner of the main window's work area.
    if (QWidget* main = parentWidget())
        if (auto* area = main->findChild<QMdiArea*>())
            move(area->mapToGlobal(QPoint(0, 0)));
}

frmSearch::~frmSearch() = default;

} // namespace cafe::admin
