#pragma once

#include "admin/core/FieldForm.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class StatusPanel;

// The logic of the cafe information dialog frmCafeInformation: its sixteen text boxes by objectName, the
// notice of the main window's panel 3, and the save through the engine. The tab strip and the tab order are
// the widget's; tabs are counted from 1.
class CafeInformation final : public QObject {
    Q_OBJECT
public:
    static QString caption() { return QStringLiteral("Cafe Information"); }
    static QString activeText()
    {
        return QStringLiteral(
            "Sie sehen nun die Informationen Ihres Cafes. Sie können diese bearbeiten und speichern.");
    }
    static QString renderErrorText()
    {
        return QStringLiteral("Ein unbekannter Fehler ist während der Erstellung der Anzeige aufgetreten.");
    }
    // The four text boxes of a tab, top to bottom; empty for an index outside 1 to 4.
    static QStringList tabFields(int tab);
    // Fields 2 to 17 of a record, in their order.
    static QStringList recordFields();

    // Writes each record's fields 2 to 17 into the form; the last record stays. A record with fewer than 17
    // fields or a first field that is no whole number writes nothing and ends the filling with the render
    // error; an empty list writes nothing.
    static FillOutcome fillCafeInformation(const QStringList& records, FieldForm& form, Prompter& prompter);

    CafeInformation(FieldForm& form, StatusPanel& status, Prompter& prompter, QObject* parent = nullptr);

    void setAction(const QString& action) { m_action = action; }
    QString getAction() const { return m_action; }

    void activate();
    void unload();
    // Replaces the stored row with the boxes' texts. A refusal or failure is shown with the exclamation icon
    // and gives false: the dialog stays open with what was typed.
    bool save();

private:
    FieldForm& m_form;
    StatusPanel& m_status;
    Prompter& m_prompter;
    QString m_action;
};

} // namespace cafe::admin
