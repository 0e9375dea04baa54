#include "admin/windows/ListBehaviourWidget.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ListBehaviour.h"
#include "admin/windows/frmListWindow.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

namespace cafe::admin {

namespace {

class GridEvents final : public QObject {
public:
    GridEvents(QObject* parent, ListBehaviour& behaviour) : QObject(parent), m_behaviour(&behaviour) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!m_behaviour)
            return false;
        if (event->type() == QEvent::MouseButtonRelease)
            m_behaviour->selectRow();
        else if (event->type() == QEvent::Show || event->type() == QEvent::FocusIn)
            m_behaviour->Form_Activate();
        return false;
    }

private:
    QPointer<ListBehaviour> m_behaviour;
};

} // namespace

void extendListWindow(frmListWindow& widget, ListWindows& windows, ListBehaviour& behaviour,
                      const QList<ListMenuItem>& menu, const ListWindowStyle& style)
{
    QPointer<ListBehaviour> p(&behaviour);
    QTableView* grid = widget.list();
    if (!style.gridName.isEmpty())
        grid->setObjectName(style.gridName);
    auto* popup = new QMenu(QStringLiteral("&Bearbeiten"), &widget);
    popup->setObjectName(QStringLiteral("mnuEdit"));
    QMenu* sub = nullptr;
    for (const ListMenuItem& item : menu) {
        QMenu* into = popup;
        if (item.submenu) {
            if (!sub || sub->objectName() != QLatin1String(item.submenu)) {
                sub = popup->addMenu(item.submenuCaption);
                sub->setObjectName(QString::fromLatin1(item.submenu));
            }
            into = sub;
        }
        QAction* action = into->addAction(item.caption);
        action->setObjectName(QString::fromLatin1(item.name));
        if (item.shortcut) {
            action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            widget.addAction(action);
        }
        QObject::connect(action, &QAction::triggered, &widget, [p, handler = item.handler] {
            if (p)
                handler(*p);
        });
    }
    QMenu* context = popup;
    if (style.popupMenu)
        if (auto* named = popup->findChild<QMenu*>(QString::fromLatin1(style.popupMenu)))
            context = named;
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, context, [p, context, grid](const QPoint& at) {
        context->exec(grid->viewport()->mapToGlobal(at));
        if (p)
            p->selectRow();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto button = [&](const char* name, const QString& caption, auto handler) {
        auto* b = new QPushButton(caption, &widget);
        b->setObjectName(QString::fromLatin1(name));
        if (style.hiddenButtons && qstrcmp(name, "cmdClose") != 0)
            b->setVisible(false);
        QObject::connect(b, &QPushButton::clicked, &widget, handler);
        buttons->addWidget(b);
    };
    const QString formName = widget.objectName();
    button("cmdEdit", QStringLiteral("&Edit"), [p] { if (p) p->cmdEdit_Click(); });
    button("CmdDelete", QStringLiteral("&Delete"), [p] { if (p) p->CmdDelete_Click(); });
    button("cmdRefresh", QStringLiteral("&Refresh"), [p] { if (p) p->cmdRefresh_Click(); });
    auto close = [&windows, formName] { windows.unload(formName); };
    button("cmdClose", QStringLiteral("&Schliessen"), close);
    if (auto* box = qobject_cast<QBoxLayout*>(widget.layout()))
        box->addLayout(buttons);
    if (style.escapeCloses) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &widget);
        escape->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(escape, &QShortcut::activated, &widget, close);
    }

    QObject::connect(grid, &QAbstractItemView::doubleClicked, &widget, [p] {
        if (p)
            p->Grid_DblClick();
    });
    auto* events = new GridEvents(&widget, behaviour);
    grid->viewport()->installEventFilter(events);
    grid->installEventFilter(events);
    widget.installEventFilter(events);
}

} // namespace cafe::admin
