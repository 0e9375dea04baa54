#pragma once

#include "admin/core/ListBehaviour.h"

#include <QStringList>

#include <optional>

namespace cafe::admin {

class modOperations;

// frmEmployeeLog: sums the hours of the selected work-time entries and deletes the whole work-time log.
class EmployeeLogWindow final : public ListBehaviour {
    Q_OBJECT
public:
    EmployeeLogWindow(ListWindow& window, Prompter& prompter, StatusPanel& status, modOperations& operations);

    static QString hintText();
    // The result text of the hours column's texts; nothing when one of them is neither hours nor "N/A".
    static std::optional<QString> sumText(const QStringList& hours);

    static EmployeeLogWindow* of(ListWindow* window)
    {
        return qobject_cast<EmployeeLogWindow*>(ListBehaviour::of(window));
    }

    void cmdSum_Click();
    void CmdDelete_Click();

private:
    modOperations& m_operations;
};

} // namespace cafe::admin
