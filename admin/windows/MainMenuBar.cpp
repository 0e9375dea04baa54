/*
 * Builds the main window's menus and toolbars from the lists that MainMenus hands out and passes
 * their clicks back to it by name. Menus are filled recursively, while quick buttons are looked up
 * in the window by object name and only connected. Toolbars without a form are there from the
 * start; those with one begin hidden and follow the signals of ListWindows and ProgramDialogs. The
 * click slots hold menus by reference, so it must live as long as the widgets built here.
 */
#include "admin/windows/MainMenuBar.h"

#include "admin/core/ListWindow.h"
#include "admin/core/MainMenus.h"
#include "admin/windows/ProgramDialogs.h"
#include "ui/CafeIcons.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace cafe::admin {

namespace {

void addItems(QMenu* menu, const std::vector<MenuItem>& items, MainMenus& menus)
{
    for (const MenuItem& item : items) {
        // An item with children becomes a sub-menu and gets no click slot of its own; its
        // shortcut, if it has one, is not used.
        if (!item.children.empty()) {
            QMenu* sub = menu->addMenu(item.caption);
            sub->setObjectName(item.name);
            sub->menuAction()->setObjectName(item.name);
            // Visibility is set on the menu's action, which is the entry in the parent menu. The
            // QMenu is a pop-up window, and setVisible(true) on it would open it.
            sub->menuAction()->setVisible(item.visible);
            sub->setEnabled(item.enabled);
            addItems(sub, item.children, menus);
            continue;
        }
        QAction* action = menu->addAction(item.caption);
        action->setObjectName(item.name);
        if (!item.shortcut.isEmpty())
            action->setShortcut(QKeySequence(item.shortcut));
        action->setVisible(item.visible);
        action->setEnabled(item.enabled);
        // The slot needs its own copy, as item only refers into a list that may be gone when the
        // click comes.
        const QString name = item.name;
        QObject::connect(action, &QAction::triggered, menu, [&menus, name] { menus.menuClick(name); });
    }
}

// The toolbar buttons' pictures by key, named as in the freedesktop icon naming.
QString iconNameFor(const QString& key)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("Accounts"), QStringLiteral("x-office-address-book")},
        {QStringLiteral("Users"), QStringLiteral("system-users")},
        {QStringLiteral("newUser"), QStringLiteral("contact-new")},
        {QStringLiteral("Tourist"), QStringLiteral("avatar-default")},
        {QStringLiteral("Orders"), QStringLiteral("task-due")},
        {QStringLiteral("Employees"), QStringLiteral("user-info")},
        {QStringLiteral("Computers"), QStringLiteral("computer")},
        {QStringLiteral("WareHouse"), QStringLiteral("emblem-package")},
        {QStringLiteral("Search"), QStringLiteral("system-search")},
        {QStringLiteral("Configuration"), QStringLiteral("preferences-system")},
        {QStringLiteral("Rate"), QStringLiteral("accessories-calculator")},
        {QStringLiteral("Lock"), QStringLiteral("system-lock-screen")},
        {QStringLiteral("New"), QStringLiteral("document-new")},
        {QStringLiteral("Edit"), QStringLiteral("document-properties")},
        {QStringLiteral("Delete"), QStringLiteral("edit-delete")},
        {QStringLiteral("Refresh"), QStringLiteral("view-refresh")},
        {QStringLiteral("Logout"), QStringLiteral("system-log-out")},
        {QStringLiteral("Log"), QStringLiteral("document-open-recent")},
        {QStringLiteral("Payments"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("UpdateAccount"), QStringLiteral("list-add")},
        {QStringLiteral("ConvertTourist"), QStringLiteral("go-jump")},
        {QStringLiteral("Application"), QStringLiteral("applications-system")},
    };
    // A key that is not in the table still gets a picture, go-next.
    return names.value(key, QStringLiteral("go-next"));
}

QToolBar* buildToolbar(QMainWindow& window, const Toolbar& bar, MainMenus& menus)
{
    auto* toolbar = new QToolBar(bar.name, &window);
    toolbar->setObjectName(bar.name);
    toolbar->setIconSize(QSize(20, 20));
    for (const ToolButton& b : bar.buttons) {
        if (b.separator) {
            toolbar->addSeparator();
            continue;
        }
        auto* button = new QToolButton(toolbar);
        // The bar's name keeps object names apart when two toolbars share a key: bars A and B with
        // the key Edit give A_Edit and B_Edit.
        button->setObjectName(bar.name + QLatin1Char('_') + b.key);
        button->setProperty("key", b.key);
        button->setToolTip(b.tooltip);
        button->setIcon(cafeIcon(iconNameFor(b.key)));
        const QString name = bar.name;
        const QString key = b.key;
        QObject::connect(button, &QToolButton::clicked, toolbar,
            [&menus, name, key] { menus.toolbarButtonClick(name, key); });
        if (!b.dropDown.empty()) {
            auto* drop = new QMenu(button);
            for (const auto& [entryKey, text] : b.dropDown) {
                QAction* entry = drop->addAction(text);
                entry->setObjectName(entryKey);
                const QString k = entryKey;
                // The click reports the bar's name and the entry's key but not the button's, so
                // entry keys have to differ within one toolbar.
                QObject::connect(entry, &QAction::triggered, drop, [&menus, name, k] { menus.toolbarMenuClick(name, k); });
            }
            button->setMenu(drop);
            // With MenuButtonPopup only the arrow opens the menu; the rest of the button still
            // sends clicked and so toolbarButtonClick.
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        toolbar->addWidget(button);
    }
    return toolbar;
}

} // namespace

void installMainMenus(QMainWindow& window, MainMenus& menus, ListWindows& lists, ProgramDialogs& dialogs)
{
    QMenuBar* bar = window.menuBar();
    for (const MenuItem& top : MainMenus::menuBar()) {
        // A menu the window already has is skipped with all its children, so entries added to such
        // a menu in the design do not appear.
        if (window.findChild<QMenu*>(top.name))
            continue; // built and wired with the window
        QMenu* menu = bar->addMenu(top.caption);
        menu->setObjectName(top.name);
        menu->menuAction()->setObjectName(top.name);
        menu->menuAction()->setVisible(top.visible);
        menu->setEnabled(top.enabled);
        addItems(menu, top.children, menus);
    }

    for (const QuickButton& b : MainMenus::quickButtons()) {
        if (b.name == QLatin1String("cmdLoggedInUsers"))
            continue; // wired with the window
        // A quick button that the window lacks is passed over silently; the object name in the
        // window must equal b.name.
        if (auto* button = window.findChild<QPushButton*>(b.name)) {
            const QString name = b.name;
            QObject::connect(button, &QPushButton::clicked, &window, [&menus, name] { menus.quickButtonClick(name); });
        }
    }

    // Holds one toolbar per form: a second one for the same form would replace the first here, and
    // the first would stay hidden.
    QHash<QString, QToolBar*> byForm;
    for (const Toolbar& t : MainMenus::toolbars()) {
        QToolBar* toolbar = buildToolbar(window, t, menus);
        if (t.form.isEmpty()) {
            window.addToolBar(Qt::TopToolBarArea, toolbar);
            // The break puts the toolbar that follows on a new row.
            window.addToolBarBreak(Qt::TopToolBarArea);
            continue;
        }
        window.addToolBar(Qt::TopToolBarArea, toolbar);
        toolbar->setVisible(false);
        byForm.insert(t.form, toolbar);
    }
    // The lambda copies byForm, so it has to be made after the loop has filled it. A form without
    // a toolbar yields null and nothing happens.
    auto showFor = [byForm](const QString& form, bool on) {
        if (QToolBar* t = byForm.value(form))
            t->setVisible(on);
    };
    // A list's toolbar comes with the window on the screen: a list that found nothing to show stays loaded but
    // hidden, and so does its toolbar. The list of a dialog (the search's) comes with its dialog.
    QObject::connect(&lists, &ListWindows::loaded, &window, [showFor, &window, &dialogs](ListWindow* w) {
        // A list already shown, or one whose form belongs to a registered dialog, gets its toolbar
        // at once. Any other waits for its first show request, and the single-shot connection is
        // dropped after that. The name is copied, so the slot does not need w.
        if (w->isShown() || dialogs.isRegistered(w->formName()))
            showFor(w->formName(), true);
        else
            QObject::connect(w, &ListWindow::showRequested, &window,
                [showFor, name = w->formName()](bool) { showFor(name, true); }, Qt::SingleShotConnection);
    });
    // Hiding needs no check whether the toolbar was ever shown, as hiding it twice does no harm.
    QObject::connect(&lists, &ListWindows::unloading, &window,
        [showFor](ListWindow* w) { showFor(w->formName(), false); });
    QObject::connect(&dialogs, &ProgramDialogs::loaded, &window, [showFor](const QString& f) { showFor(f, true); });
    QObject::connect(&dialogs, &ProgramDialogs::unloaded, &window,
        [showFor](const QString& f) { showFor(f, false); });
}

} // namespace cafe::admin
