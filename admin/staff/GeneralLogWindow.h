#pragma once

#include "admin/core/ListBehaviour.h"
#include "admin/core/ProgressPace.h"

#include <functional>

namespace cafe {
class Clock;
}

namespace cafe::admin {

class modGeneral;
class modOperations;

class modDataAccess;

class ProgressWindow;
class ListModel;

// frmGeneralLog, the call or the computer log by its view: reload, the call report, the text export of the
// shown rows, and the deletion of the selected entries or of the whole log (levels 0 and 2).
class GeneralLogWindow final : public ListBehaviour {
    Q_OBJECT
public:
    struct Services {
        Prompter& prompter;
        modDataAccess& data;
        StatusPanel& status;
        ProgressWindow& progress;
        Clock& clock;
        std::function<void()> processEvents;
        // How often a walk over the rows shows its step and lets events run, on which steady count.
        std::chrono::milliseconds refreshEvery{ProgressPace::defaultEvery};
        std::function<qint64()> elapsedMs = steadyMilliseconds;
    };

    GeneralLogWindow(ListWindow& window, Services services, modOperations& operations, modGeneral& general);

    static GeneralLogWindow* of(ListWindow* window)
    {
        return qobject_cast<GeneralLogWindow*>(ListBehaviour::of(window));
    }

    static QString replaceQuestionText();

    // The renderer writes the hint of the log shown.
    void Form_Activate() override {}
    // Several rows stay selectable with the mouse.
    void selectRow() override {}
    void refreshData();
    void CreateReport();
    void ExportData();
    void deleteEntry();
    void ClearLog();
    void deselectList();

private:
    // False after telling that the employee's level may not delete log entries.
    bool mayDelete();
    // Writes the file; false after telling why it could not.
    bool writeExport(const QString& path);
    void showDeleted();

    Services m_services;
    modOperations& m_operations;
    modGeneral& m_general;
};

} // namespace cafe::admin
