#pragma once

#include "common/Prompter.h"
#include "platform/ResultTable.h"
#include "tools/diagnosis/NetworkProbe.h"

#include <QObject>

#include <functional>

namespace cafe::diagnosis {

inline const QString kTitle = QStringLiteral("KolmDiagnosis");
inline const QString kErrorIntro = QStringLiteral("Es ist folgender Fehler aufgetreten:");
inline const QString kDefaultInstallPath = QStringLiteral("/net/{ComputerName}/opt/cafe/");
inline const QString kNotAvailable = QStringLiteral("N/A");
// The failure of a run in which no echo request could be sent at all.
constexpr int kIcmpSetupError = 11050;
inline const QString kIcmpSetupText = QStringLiteral(
    "ICMP-Echo nicht möglich: weder ein ICMP-Datagramm-Socket noch das Programm ping steht zur Verfügung.");

// The icons of the list, by their numbers.
enum IconNumber { IconOffline = 1, IconOnline = 2, IconEnabled = 3, IconNoAddress = 4 };

// The list's columns; "Status" and "Aktiviert" hold an icon number and show no text.
enum Column { ColName, ColAddress, ColStatus, ColEnabled, ColClient, ColDataEngine, ColSeatStore, ColumnCount };
QStringList columnTitles();

// The progress window of a run.
class DiagnosisProgress {
public:
    virtual ~DiagnosisProgress() = default;
    virtual void show(int minimum, int maximum) = 0;
    // Sets the bar and the caption and lets pending window events run; true when cancel was asked for.
    virtual bool step(int value, const QString& caption) = 0;
    virtual void hide() = 0;
};

// "Status (i von n)".
QString progressCaption(int i, int maximum);

// The installation folder of a computer: "{ComputerName}" in the template stands for its name. Empty when the
// name could lead out of the template's place (a path separator, "." or "..").
QString installFolder(const QString& pathTemplate, const QString& computerName);

// The file version of a component installed in a folder: its own file (the column's file name, the component
// name, lib<component>.so), else the client program into which an engine is linked; "N/A" when none holds it.
QString installedVersion(const QString& folder, const QString& component, const QString& fileName);

// The logic of "Zorvane Diagnose": one run fills the list row by row.
class DiagnosisPresenter : public QObject {
    Q_OBJECT
public:
    DiagnosisPresenter(Prompter& prompter, HostResolver& resolver, Pinger& pinger, QObject* parent = nullptr);

    // Clears the list and diagnoses every computer of the database. Never throws.
    void run(const QString& databasePath, const QString& installPathTemplate, DiagnosisProgress& progress);

    std::optional<QString> browseDatabase(const QString& current);

    // The rows so far, columns as above.
    const ResultTable& rows() const { return m_rows; }

Q_SIGNALS:
    void cleared();
    void rowAdded(int row);
    void busyChanged(bool busy);

private:
    void showError(int number, const QString& text);

    Prompter& m_prompter;
    HostResolver& m_resolver;
    Pinger& m_pinger;
    ResultTable m_rows;
};

} // namespace cafe::diagnosis
