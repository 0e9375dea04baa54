#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

// What the menus, quick buttons and toolbars call, by name: the commands of the command layer
// ("showSearch" with "User"), the steps around them ("resetCurrentUserID", "lockApplication"), and the public
// methods of the list windows ("frmAccounts.mnuAddNew_Click").
class CounterCommands {
public:
    virtual ~CounterCommands() = default;
    virtual void call(const QString& command, const QStringList& args = {}) = 0;
};

struct MenuItem {
    QString name;
    QString caption;
    QString shortcut; // "Ctrl+L"
    std::vector<MenuItem> children;
    bool visible = true;
    bool enabled = true;
};

struct ToolButton {
    QString key;
    QString tooltip;
    std::vector<std::pair<QString, QString>> dropDown; // key, text
    bool separator = false;
};

struct Toolbar {
    QString name;
    QString form; // the list window it acts on; empty for the general toolbar
    std::vector<ToolButton> buttons;
};

struct QuickButton {
    QString name;
    QString caption;
};

// The main window's menu bar, quick buttons and toolbars: their design as data, and one handler for each
// kind of click. The handlers only call commands; a name or key that matches nothing does nothing, and
// nothing reacts while the program is locked.
class MainMenus {
public:
    MainMenus(CounterCommands& commands, Prompter& prompter, std::function<bool()> unlocked = {});

    static const std::vector<MenuItem>& menuBar();
    static const std::vector<QuickButton>& quickButtons();
    static const std::vector<Toolbar>& toolbars();

    void menuClick(const QString& name);
    void quickButtonClick(const QString& name);
    void toolbarButtonClick(const QString& toolbar, const QString& key);
    void toolbarMenuClick(const QString& toolbar, const QString& key);

    static QString longOperationText();

private:
    bool longOperationConfirmed();
    void randomAccounts();
    void run(const QString& command, const QStringList& args = {});

    CounterCommands& m_commands;
    Prompter& m_prompter;
    std::function<bool()> m_unlocked;
};

} // namespace cafe::admin
