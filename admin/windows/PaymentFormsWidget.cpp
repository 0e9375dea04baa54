/*
 * Gives the plain list window of the payment forms its commands: menu actions with keys, a button
 * row, Esc, double click and an event filter, each leading to a method of the presenter or to
 * unloading the window. The presenter is held through QPointer throughout, so input that arrives
 * after its end does nothing. Closing goes by form name through ListWindows, which therefore has
 * to outlive the widget.
 */
#include "admin/windows/PaymentFormsWidget.h"

#include "admin/core/ListWindow.h"
#include "admin/sales/PaymentFormsWindow.h"
#include "admin/windows/frmListWindow.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

namespace cafe::admin {

namespace {

// Mouse releases on the grid end the selection as one row; showing the window or entering its grid activates it.
class GridEvents final : public QObject {
public:
    GridEvents(QObject* parent, PaymentFormsWindow& presenter) : QObject(parent), m_presenter(&presenter) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!m_presenter)
            return false;
        // Showing the widget also sends Show to its visible children, so Form_Activate can run
        // more than once for one opening and must bear repeats.
        if (event->type() == QEvent::MouseButtonRelease)
            m_presenter->selectRow();
        else if (event->type() == QEvent::Show || event->type() == QEvent::FocusIn)
            m_presenter->Form_Activate();
        // False lets the event go on to the grid, which still handles the release itself after
        // selectRow.
        return false;
    }

private:
    QPointer<PaymentFormsWindow> m_presenter;
};

} // namespace

void extendPaymentFormsWindow(frmListWindow& widget, ListWindow& window, ListWindows& windows,
                              PaymentFormsWindow& presenter)
{
    QPointer<PaymentFormsWindow> p(&presenter);
    QTableView* grid = widget.list();
    grid->setObjectName(QStringLiteral("Grid"));

    // The actions the widget came with must go before the new ones are added, or this loop would
    // delete those as well. The loop runs over its own list, since removeAction changes the
    // widget's.
    const QList<QAction*> design = widget.actions();
    for (QAction* action : design) {
        widget.removeAction(action);
        delete action;
    }
    auto addItem = [&](const char* name, const QString& caption, const char* shortcut, auto handler) {
        auto* action = new QAction(caption, &widget);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        // The key works only while the focus is inside this window, so other windows can use
        // Ctrl+N or Ctrl+E for their own commands.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(action, &QAction::triggered, &widget, [p, handler] {
            if (p)
                (p->*handler)();
        });
        widget.addAction(action);
    };
    addItem("mnuSelectAll", QStringLiteral("&Alles auswählen"), "Ctrl+A", &PaymentFormsWindow::mnuSelectAll_Click);
    addItem("mnuAddNew", QStringLiteral("&Neue Zahlungsart"), "Ctrl+N", &PaymentFormsWindow::mnuAddNew_Click);
    addItem("mnuEditSelected", QStringLiteral("&Bearbeiten"), "Ctrl+E", &PaymentFormsWindow::mnuEditSelected_Click);
    addItem("mnuDeleteSelected", QStringLiteral("&Löschen"), "Ctrl+D", &PaymentFormsWindow::mnuDeleteSelected_Click);
    // The pop-up menu is made from the widget's actions, in the order of the addItem calls above.
    widget.setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* buttons = new QHBoxLayout;
    // The stretch comes first and pushes the buttons to the right; hidden ones take no room in the
    // row.
    buttons->addStretch(1);
    auto button = [&](const char* name, const QString& caption, bool visible, auto handler) {
        auto* b = new QPushButton(caption, &widget);
        b->setObjectName(QString::fromLatin1(name));
        b->setVisible(visible);
        QObject::connect(b, &QPushButton::clicked, &widget, handler);
        buttons->addWidget(b);
    };
    const QString formName = window.formName();
    // Shared by cmdClose and Esc, so both end the window in the same way.
    auto close = [&windows, formName] { windows.unload(formName); };
    button("cmdRefresh", QStringLiteral("&Refresh"), false, [p] { if (p) p->cmdRefresh_Click(); });
    button("cmdEdit", QStringLiteral("&Edit"), false, [p] { if (p) p->cmdEdit_Click(); });
    button("CmdDelete", QStringLiteral("&Delete"), false, [p] { if (p) p->CmdDelete_Click(); });
    button("cmdClose", QStringLiteral("&Schliessen"), true, close);
    if (QLayout* layout = widget.layout())
        if (auto* box = qobject_cast<QBoxLayout*>(layout))
            box->addLayout(buttons);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &widget);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, &widget, close);

    QObject::connect(grid, &QAbstractItemView::doubleClicked, &widget, [p] {
        if (p)
            p->Grid_DblClick();
    });
    auto* events = new GridEvents(&widget, presenter);
    // Three objects are watched because the events arrive at different ones: mouse releases at the
    // viewport, focus at the grid, and the showing of the window at the widget.
    grid->viewport()->installEventFilter(events);
    grid->installEventFilter(events);
    widget.installEventFilter(events);
}

} // namespace cafe::admin
