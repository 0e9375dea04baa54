#include "admin/windows/ListBehaviourWidget.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ListBehaviour.h"
#include "admin/windows/frmListWindow.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolBar>

namespace cafe::admin {

namespace {

// The menu of the active list window in the main window's menu bar, one for the whole bar: the main window's
// own menus are hidden while a list's menu stands there and come back as they were when none does.
class MenuBarSwap final : public QObject {
public:
    static MenuBarSwap& of(QMenuBar& bar)
    {
        // Found by name: the class has no meta-object of its own for findChild's cast.
        if (auto* swap = dynamic_cast<MenuBarSwap*>(
                bar.findChild<QObject*>(QStringLiteral("MenuBarSwap"), Qt::FindDirectChildrenOnly)))
            return *swap;
        return *new MenuBarSwap(bar);
    }

    void show(QMenu& menu)
    {
        if (m_current == &menu)
            return;
        if (m_current) {
            m_bar->removeAction(m_current->menuAction());
        } else {
            m_hidden.clear();
            for (QAction* a : m_bar->actions())
                if (a->isVisible()) {
                    m_hidden << a;
                    a->setVisible(false);
                }
        }
        m_current = &menu;
        m_bar->addAction(menu.menuAction());
    }
    // Also while the main window is being destroyed: it touches the bar only.
    void restore(QMenu* menu)
    {
        if (!m_current || m_current != menu)
            return;
        m_bar->removeAction(m_current->menuAction());
        m_current = nullptr;
        for (const QPointer<QAction>& a : std::as_const(m_hidden))
            if (a)
                a->setVisible(true);
        m_hidden.clear();
    }

private:
    explicit MenuBarSwap(QMenuBar& bar) : QObject(&bar), m_bar(&bar) { setObjectName(QStringLiteral("MenuBarSwap")); }

    QMenuBar* m_bar;
    QPointer<QMenu> m_current;
    QList<QPointer<QAction>> m_hidden;
};

class GridEvents final : public QObject {
public:
    GridEvents(QObject* parent, ListBehaviour& behaviour, std::function<void()> activated)
        : QObject(parent), m_behaviour(&behaviour), m_activated(std::move(activated))
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!m_behaviour)
            return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            m_behaviour->selectRow();
        } else if (event->type() == QEvent::Show || event->type() == QEvent::FocusIn) {
            m_behaviour->Form_Activate();
            if (m_activated)
                m_activated();
        }
        return false;
    }

private:
    QPointer<ListBehaviour> m_behaviour;
    std::function<void()> m_activated;
};

} // namespace

void extendListWindow(frmListWindow& widget, ListWindows& windows, ListBehaviour& behaviour,
                      const QList<ListMenuItem>& menu, const ListWindowStyle& style)
{
    QPointer<ListBehaviour> p(&behaviour);
    QTableView* grid = widget.list();
    if (!style.gridName.isEmpty())
        grid->setObjectName(style.gridName);
    QMenuBar* bar = nullptr;
    QMenu* popup = nullptr;
    if (style.popup) {
        bar = new QMenuBar(&widget);
        bar->setObjectName(QStringLiteral("menuBar"));
        bar->setNativeMenuBar(false);
    } else {
        popup = new QMenu(QStringLiteral("&Bearbeiten"), &widget);
        popup->setObjectName(QStringLiteral("mnuEdit"));
    }
    QMenu* sub = nullptr;
    for (const ListMenuItem& item : menu) {
        QMenu* into = popup;
        if (item.submenu) {
            if (!sub || sub->objectName() != QLatin1String(item.submenu)) {
                sub = bar ? bar->addMenu(item.submenuCaption) : popup->addMenu(item.submenuCaption);
                sub->setObjectName(QString::fromLatin1(item.submenu));
            }
            into = sub;
        }
        if (!into)
            continue;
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
    if (bar) {
        popup = bar->findChild<QMenu*>(QString::fromLatin1(style.popup));
        if (auto* box = qobject_cast<QBoxLayout*>(widget.layout()))
            box->insertWidget(0, bar);
    }
    if (!popup)
        popup = new QMenu(&widget);
    QMenu* context = popup;
    if (style.popupMenu)
        if (auto* named = popup->findChild<QMenu*>(QString::fromLatin1(style.popupMenu)))
            context = named;
    if (!menu.isEmpty())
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
    auto close = [&windows, formName] { windows.unload(formName); };
    auto onEscape = [&widget](const std::function<void()>& press) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &widget);
        escape->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(escape, &QShortcut::activated, &widget, press);
    };
    if (style.ownButtons.isEmpty()) {
        if (style.editButtons) {
            button("cmdEdit", QStringLiteral("&Edit"), [p] { if (p) p->cmdEdit_Click(); });
            button("CmdDelete", QStringLiteral("&Delete"), [p] { if (p) p->CmdDelete_Click(); });
            button("cmdRefresh", QStringLiteral("&Refresh"), [p] { if (p) p->cmdRefresh_Click(); });
        }
        if (style.okButton)
            button(style.okButton, style.okCaption, [p, ok = style.ok] { if (p) ok(*p); });
        button("cmdClose", QStringLiteral("&Schliessen"), close);
        if (style.escapeCloses)
            onEscape(close);
    }
    for (const ListButton& own : style.ownButtons) {
        std::function<void()> press = close;
        if (own.handler)
            press = [p, handler = own.handler] {
                if (p)
                    handler(*p);
            };
        button(own.name, own.caption, press);
        if (own.cancel)
            onEscape(press);
    }
    if (auto* box = qobject_cast<QBoxLayout*>(widget.layout()))
        box->addLayout(buttons);

    QObject::connect(grid, &QAbstractItemView::doubleClicked, &widget, [p] {
        if (p)
            p->Grid_DblClick();
    });
    // The main window that holds the list in its work area, as the toolbars and the menu bar need it.
    QPointer<QMainWindow> main = qobject_cast<QMainWindow*>(widget.window());
    if (main) {
        behaviour.setToolbarSwitch([main](const QString& name, bool visible) {
            if (!main)
                return;
            if (auto* bar = main->findChild<QToolBar*>(name, Qt::FindDirectChildrenOnly))
                bar->setVisible(visible);
        });
    }
    QPointer<QTableView> frozen(grid);
    behaviour.setDrawingFreeze([frozen](bool on) {
        if (frozen)
            frozen->setUpdatesEnabled(!on);
    });
    // The menu in the menu bar while the window is active, for windows whose menu is not a pop-up only.
    std::function<void()> menuIn;
    std::function<void()> menuOut;
    if (main && behaviour.commands().menuInMenuBar) {
        QPointer<QMenuBar> bar(main->menuBar());
        QPointer<QMenu> menu(popup);
        menuIn = [bar, menu] {
            if (bar && menu)
                MenuBarSwap::of(*bar).show(*menu);
        };
        menuOut = [bar, menu] {
            if (bar)
                MenuBarSwap::of(*bar).restore(menu);
        };
        QObject::connect(&behaviour, &QObject::destroyed, popup, menuOut);
    }
    // Form_Activate: whenever the window becomes the active one of the work area.
    if (QMdiArea* area = main ? main->findChild<QMdiArea*>() : nullptr) {
        QObject::connect(area, &QMdiArea::subWindowActivated, &widget,
            [p, menuIn, menuOut, w = &widget](QMdiSubWindow* sub) {
                if (!sub || sub->widget() != w) {
                    if (menuOut)
                        menuOut();
                    return;
                }
                if (p)
                    p->Form_Activate();
                if (menuIn)
                    menuIn();
            });
    }
    auto* events = new GridEvents(&widget, behaviour, menuIn);
    grid->viewport()->installEventFilter(events);
    grid->installEventFilter(events);
    widget.installEventFilter(events);
}

} // namespace cafe::admin
