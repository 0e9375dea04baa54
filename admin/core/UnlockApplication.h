#pragma once

#include <QObject>
#include <QString>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class MainWindow;

// The logic of frmUnlockApplication "Applikation ist gesperrt": only the logged-in employee's password opens
// the locked main window again. The name is that employee's and cannot be edited.
class UnlockApplication final : public QObject {
    Q_OBJECT
public:
    UnlockApplication(MainWindow& main, Prompter& prompter, QObject* parent = nullptr);
    ~UnlockApplication() override;

    static QString lockedText()
    {
        return QStringLiteral("Die Applikation ist gesperrt worden. Nur der eingeloggte Mitarbeiter kann die "
                              "Freigabe aktivieren.");
    }
    static QString refusedText()
    {
        return QStringLiteral("Die Applikation konnte sie nicht anmelden. Bitte überprüfen Sie ihre Angben und "
                              "versuchen Sie es erneut.");
    }

    QString txtUserName() const { return m_userName; }
    void Form_Activate();
    // True when unlocked: the dialog is gone and the main window enabled.
    bool cmdOK_Click(const QString& password);
    bool isUnloaded() const { return m_unloaded; }

Q_SIGNALS:
    // The password box is to be focused with its whole text selected.
    void selectPassword();
    void unloaded();

private:
    void unload();

    MainWindow& m_main;
    Prompter& m_prompter;
    QString m_userName;
    bool m_unloaded = false;
};

} // namespace cafe::admin
