#pragma once

#include "admin/core/KeyedWrite.h"

#include <QObject>
#include <QString>

#include <optional>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

struct FirstRunInput {
    QString dataBaseName;
    QString serverName;
    bool createAdmin = false;
    QString firstName;
    QString lastName;
    QString password;
    QString passwordConfirm;
};

// The first-run configuration: saves the database path and the engine host and can create the first
// employee of level 0; then the program ends so that it is started again.
class FirstRunPresenter : public QObject {
    Q_OBJECT
public:
    explicit FirstRunPresenter(Prompter& prompter, QObject* parent = nullptr);

    static QString caption() { return QStringLiteral("Applikations Start Konfiguration"); }
    static QString configuredText()
    {
        return QStringLiteral("Sie haben das Zorvane Administrationskit erfolgreich konfiguriert. Starten Sie die "
                              "Applikation neu und loggen Sie sich ein.");
    }
    // The same after the administrator was created: with the name he logs in by.
    static QString configuredText(const QString& loginName)
    {
        return configuredText() + QStringLiteral("\r\n\r\nIhr Benutzername: %1").arg(loginName);
    }
    static QString testedText() { return QStringLiteral("Verbindungstest erfolgreich"); }
    static QString passwordMissingText()
    {
        return QStringLiteral("Bitte geben Sie ein Passwort für den Administrator ein.");
    }
    static QString nameMissingText()
    {
        return QStringLiteral("Bitte geben Sie einen Vornamen oder einen Nachnamen für den Administrator ein.");
    }
    static QString passwordMismatchText()
    {
        return QStringLiteral("Das Passwort und seine Bestätigung stimmen nicht überein.");
    }
    // The cafe database that scripts/run.sh makes: $CAFE_DATA/Cafe.db, else ~/.local/share/cafe/Cafe.db.
    static QString defaultDataBaseName();

    // The window's load: this computer's name for the server field; the database path to propose (the
    // default cafe database when it exists and no path is set yet).
    void load();
    QString serverName() const { return m_serverName; }
    QString proposedDataBaseName() const { return m_proposedDataBaseName; }
    // As the window shows it: without the database password.
    QString shownDataBaseName() const;

    // The file dialog; nullopt when cancelled.
    std::optional<QString> browse(const QString& current);
    bool testConnection(const QString& dataBaseName);
    // True when configured (the message has been shown and finished sent); false leaves the window open.
    bool save(const FirstRunInput& input);
    void cancel();

Q_SIGNALS:
    void finished();

private:
    Prompter& m_prompter;
    // The administrator's key from the window's opening on: OK again after a lost answer creates no second one.
    KeyedWrite m_admin;
    QString m_serverName;
    QString m_proposedDataBaseName;
};

} // namespace cafe::admin
