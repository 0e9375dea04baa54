#include "admin/windows/ListBehaviourWidget.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ListBehaviour.h"
#include "admin/windows/GridKeys.h"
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

// The menus of the active list window in the main window's menu bar, one swap for the whole bar: the main
// window's own menus leave the bar while a list's menus stand there and come back as they were when none do.
// Taken out rather than hidden, since a hidden menu keeps its access key and Alt+letter would go to it; their
// items' shortcuts (Ctrl+L ...) stay alive through the main window meanwhile.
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

    void show(const QObject* owner, const QList<QPointer<QMenu>>& menus)
    {
        if (m_owner == owner)
            return;
        if (m_owner) {
            takeMenus();
        } else {
            m_taken.clear();
            // The main window keeps them (harmless once they are back in the bar too).
            QWidget* keeper = m_bar->window();
            for (QAction* a : m_bar->actions()) {
                m_taken << a;
                m_bar->removeAction(a);
                keeper->addAction(a);
            }
        }
        m_owner = owner;
        m_menus = menus;
        for (const QPointer<QMenu>& menu : std::as_const(m_menus))
            if (menu)
                m_bar->addAction(menu->menuAction());
    }
    // Also while the main window is being destroyed: it touches the bar only.
    void restore(const QObject* owner)
    {
        if (!m_owner || m_owner != owner)
            return;
        takeMenus();
        m_owner = nullptr;
        for (const QPointer<QAction>& a : std::as_const(m_taken))
            if (a)
                m_bar->addAction(a);
        m_taken.clear();
    }

private:
    explicit MenuBarSwap(QMenuBar& bar) : QObject(&bar), m_bar(&bar) { setObjectName(QStringLiteral("MenuBarSwap")); }

    void takeMenus()
    {
        for (const QPointer<QMenu>& menu : std::as_const(m_menus))
            if (menu)
                m_bar->removeAction(menu->menuAction());
        m_menus.clear();
    }

    QMenuBar* m_bar;
    // Compared only: the window may be gone already.
    const QObject* m_owner = nullptr;
    QList<QPointer<QMenu>> m_menus;
    QList<QPointer<QAction>> m_taken;
};

// Where a list window's command shares its key with one of the main window's (Ctrl+R for the computers' usage
// report and the cafe rate), the active list's command takes the key; the main window's stays in its menu, its
// key shown, until the list is no longer active. One per main window, as only one list is active at a time.
class ShortcutYield final : public QObject {
public:
    static ShortcutYield* find(QMainWindow& main)
    {
        return dynamic_cast<ShortcutYield*>(
            main.findChild<QObject*>(QStringLiteral("ShortcutYield"), Qt::FindDirectChildrenOnly));
    }
    static ShortcutYield& of(QMainWindow& main)
    {
        if (ShortcutYield* yield = find(main))
            return *yield;
        return *new ShortcutYield(main);
    }

    void take(const QWidget* owner)
    {
        if (m_owner == owner)
            return;
        giveBack();
        m_owner = owner;
        QList<QKeySequence> keys;
        for (const QAction* own : owner->actions())
            if (!own->shortcut().isEmpty())
                keys << own->shortcut();
        if (keys.isEmpty())
            return;
        for (QAction* a : m_main->findChildren<QAction*>()) {
            // The other lists' keys work only inside their own window anyway.
            const Qt::ShortcutContext context = a->shortcutContext();
            if (a->shortcut().isEmpty() || !keys.contains(a->shortcut()) || owner->actions().contains(a)
                || (context != Qt::WindowShortcut && context != Qt::ApplicationShortcut))
                continue;
            m_yielded.append({a, context});
            // Matches only while its own menu has the focus, where the key is already the menu's.
            a->setShortcutContext(Qt::WidgetShortcut);
        }
    }
    void giveBack(const QWidget* owner)
    {
        if (m_owner == owner)
            giveBack();
    }

private:
    explicit ShortcutYield(QMainWindow& main) : QObject(&main), m_main(&main)
    {
        setObjectName(QStringLiteral("ShortcutYield"));
    }
    void giveBack()
    {
        for (const auto& [action, context] : std::as_const(m_yielded))
            if (action)
                action->setShortcutContext(context);
        m_yielded.clear();
        m_owner = nullptr;
    }

    QMainWindow* m_main;
    const QWidget* m_owner = nullptr;
    QList<std::pair<QPointer<QAction>, Qt::ShortcutContext>> m_yielded;
};

class GridEvents final : public QObject {
public:
    GridEvents(QObject* parent, ListBehaviour& behaviour, std::function<void()> activated)
        : QObject(parent), m_behaviour(&behaviour), m_activated(std::move(activated))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_behaviour)
            return false;
        // The grid shows again after a wait picture: no activation, whose hint would replace the command's.
        const bool windowShown = event->type() == QEvent::Show && watched == parent();
        if (event->type() == QEvent::MouseButtonRelease) {
            m_behaviour->selectRow();
        } else if (windowShown || event->type() == QEvent::FocusIn) {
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
    // The window's menus: mnuEdit holding every item, or the items' sub-menus side by side.
    QList<QPointer<QMenu>> menus;
    QMenu* popup = nullptr;
    if (!style.popup) {
        popup = new QMenu(QStringLiteral("&Bearbeiten"), &widget);
        popup->setObjectName(QStringLiteral("mnuEdit"));
        menus << popup;
    }
    QMenu* sub = nullptr;
    for (const ListMenuItem& item : menu) {
        QMenu* into = popup;
        if (item.submenu) {
            if (!sub || sub->objectName() != QLatin1String(item.submenu)) {
                sub = popup ? popup->addMenu(item.submenuCaption) : new QMenu(item.submenuCaption, &widget);
                sub->setObjectName(QString::fromLatin1(item.submenu));
                if (!popup)
                    menus << sub;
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
    if (style.popup)
        popup = widget.findChild<QMenu*>(QString::fromLatin1(style.popup), Qt::FindDirectChildrenOnly);
    if (!popup)
        popup = new QMenu(&widget);
    if (!menu.isEmpty())
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, popup, [p, popup, grid](const QPoint& at) {
        popup->exec(grid->viewport()->mapToGlobal(at));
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
            button("CmdDelete", style.deleteCaption, [p] { if (p) p->CmdDelete_Click(); });
            button("cmdRefresh", QStringLiteral("&Refresh"), [p] { if (p) p->cmdRefresh_Click(); });
        }
        if (style.okButton)
            button(style.okButton, style.okCaption, [p, ok = style.ok] { if (p) ok(*p); });
        button("cmdClose", QStringLiteral("&Schliessen"), close);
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
    doubleClickByKeys(*grid, [p] {
        if (p)
            p->Grid_DblClick();
    }, style.spaceDoubleClicks);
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
    // The menus in the main window's menu bar while the window is active, for the windows that put them there;
    // its keys before the main window's.
    std::function<void()> menuIn;
    std::function<void()> menuOut;
    if (main) {
        QPointer<QMenuBar> bar(behaviour.commands().menuInMenuBar ? main->menuBar() : nullptr);
        const QWidget* owner = &widget;
        menuIn = [main, bar, owner, menus] {
            if (bar)
                MenuBarSwap::of(*bar).show(owner, menus);
            if (main)
                ShortcutYield::of(*main).take(owner);
        };
        menuOut = [main, bar, owner] {
            if (bar)
                MenuBarSwap::of(*bar).restore(owner);
            if (ShortcutYield* yield = main ? ShortcutYield::find(*main) : nullptr)
                yield->giveBack(owner);
        };
        QObject::connect(&behaviour, &QObject::destroyed, main->menuBar(), menuOut);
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

void menusInMainBarWhileActive(QMdiSubWindow& sub, const QList<QPointer<QMenu>>& menus)
{
    QMdiArea* area = sub.mdiArea();
    QPointer<QMainWindow> main = area ? qobject_cast<QMainWindow*>(area->window()) : nullptr;
    if (!main)
        return;
    QPointer<QMenuBar> bar(main->menuBar());
    const QWidget* owner = sub.widget();
    auto out = [main, bar, owner] {
        if (bar)
            MenuBarSwap::of(*bar).restore(owner);
        if (ShortcutYield* yield = main ? ShortcutYield::find(*main) : nullptr)
            yield->giveBack(owner);
    };
    QObject::connect(area, &QMdiArea::subWindowActivated, &sub, [main, bar, owner, menus, out, s = &sub](QMdiSubWindow* active) {
        if (active != s) {
            out();
            return;
        }
        if (bar)
            MenuBarSwap::of(*bar).show(owner, menus);
        if (main)
            ShortcutYield::of(*main).take(owner);
    });
    QObject::connect(&sub, &QObject::destroyed, main->menuBar(), out);
}

} // namespace cafe::admin
