#pragma once

#include <QObject>
#include <QString>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class modDataAccess;
// The main window as far as it stands: its caption, and closing the employee's work-time entry at the end.
class MainPresenter : public QObject {
    Q_OBJECT
public:
    MainPresenter(Prompter& prompter, modDataAccess& data, QObject* parent = nullptr);

    static QString caption() { return QStringLiteral("Zorvane Administrations Kit"); }

    // The program ends: writes the end of the work-time entry opened at login; a failure is shown.
    void close();

private:
    Prompter& m_prompter;
    modDataAccess& m_data;
    bool m_closed = false;
};

} // namespace cafe::admin
