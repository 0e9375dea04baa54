#pragma once

#include "admin/core/MainMenus.h"

#include <QHash>
#include <QString>

#include <functional>

namespace cafe::admin {

class modGeneral;
class modOperations;

// The program's CounterCommands: names to the command layer's procedures and the steps around them. What
// belongs to windows of other parts (lock, close, the pointer, warehouse report, stock check, call report,
// code builder) and the list windows' public methods come in as hooks; a name without one does nothing.
class CommandDispatch final : public CounterCommands {
public:
    CommandDispatch(modOperations& operations, modGeneral& general);

    void call(const QString& command, const QStringList& args = {}) override;

    // "lockApplication", "closeMainWindow", "hourglassOn", "printWareHouse" ..., and the list windows'
    // methods as "frmAccounts.mnuAddNew_Click".
    void setHook(const QString& name, std::function<void()> hook);
    bool has(const QString& name) const { return m_table.contains(name); }

private:
    QHash<QString, std::function<void(const QStringList&)>> m_table;
};

} // namespace cafe::admin
