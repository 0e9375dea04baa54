#pragma once

#include "admin/core/DialogPresenter.h"

#include <functional>
#include <optional>

namespace cafe {
class Clock;
}

namespace cafe::admin {

class ReportOperations;

namespace reports {

// What the two report dialogs share: the "Jetzt" buttons, the two limits typed as date and time, and the
// hourglass while a report runs.
class ReportDialog : public DialogPresenter {
    Q_OBJECT
public:
    struct ReportServices {
        Clock& clock;
        // The screen's mouse pointer: true for the hourglass.
        std::function<void(bool)> hourglass;
        // What OK prints through; none prints nothing.
        ReportOperations* reports = nullptr;
    };

    ReportDialog(QString formName, QString caption, Services services, ReportServices reportServices,
                 QObject* parent = nullptr);

    static QString dateFormatText()
    {
        return QStringLiteral("Ihre Eingabe enthält ein ungültiges Datumsformat. Bemerkung: Datumsangaben müssen "
                              "auch Zeit enthalten.");
    }

protected:
    struct Limits {
        QString start;
        QString end;
    };
    // A box that holds a limit, with the label the refusal names it by.
    struct LimitBox {
        QString control;
        QString label;
    };
    // Writes the current date and time into the box, at midnight too, so that OK takes it.
    void writeNow(const QString& box);
    // The two boxes as ReportDateText; when either is not a date with a time, the date-format message led by its
    // label, the focus in that box, and nothing.
    std::optional<Limits> limits(const LimitBox& startBox, const LimitBox& endBox);
    // Runs the report under the hourglass; nothing when no reports are installed.
    void runReport(const std::function<void(ReportOperations&)>& report);

private:
    ReportServices m_reportServices;
};

} // namespace reports
} // namespace cafe::admin
