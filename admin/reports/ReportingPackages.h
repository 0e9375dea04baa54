#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace cafe {
class ProcessControl;
class Prompter;
}

namespace cafe::admin {

class ListWindow;

namespace reports {

// What frmReportingPackages does with its list of the cafe's own report programs (one bare file name a line):
// add a chosen file, delete the selected line, start the selected program from the configured folders, and
// save the list on close. Lives as long as its list window.
class ReportingPackages final : public QObject {
    Q_OBJECT
public:
    struct Services {
        Prompter& prompter;
        ProcessControl& processes;
        // The screen's mouse pointer: true for the hourglass.
        std::function<void(bool)> hourglass;
        // The folders searched for the programs, in order; the first is where the file dialog opens.
        std::function<QStringList()> folders;
    };

    ReportingPackages(ListWindow& window, Services services);

    static QString saveFailureText()
    {
        return QStringLiteral("Ein unbekannter Fehler ist während dem Datenbankzugriff aufgetreten.");
    }
    static QString fileFilter() { return QStringLiteral("Applikations (*)"); }

    // The behaviour of a list window; null when it has none.
    static ReportingPackages* of(ListWindow* window);

    void cmdAdd_Click();
    void CmdDelete_Click();
    void cmdRun_Click();
    // Saves the lines; true when saved and the window may close. A failure is shown and the lines stay.
    bool cmdOK_Click();

private:
    QStringList lines() const;
    int selectedRow() const;

    QPointer<ListWindow> m_window;
    Services m_s;
};

} // namespace reports
} // namespace cafe::admin
