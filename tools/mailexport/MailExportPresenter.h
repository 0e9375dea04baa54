#pragma once

#include "common/Prompter.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace cafe::mailexport {

// The texts of the export.
inline const QString kTitle = QStringLiteral("KolmMail");
inline const QString kFillAllFields = QStringLiteral("Bitte füllen Sie alle Felder aus!");
inline const QString kNoAddresses = QStringLiteral("Keine Emailadressen in der Datenbank!");
inline const QString kExportDone = QStringLiteral("Export erfolgreich abgeschlossen!");
inline const QString kErrorIntro = QStringLiteral("Es ist ein Fehler aufgetreten:");

// The addresses joined by the separator, ended by CR LF.
QString mailAddressLine(const QStringList& addresses, const QString& separator);

// The logic of the window "Mail Export": it asks and tells through the prompter and never throws.
class MailExportPresenter : public QObject {
    Q_OBJECT
public:
    explicit MailExportPresenter(Prompter& prompter, QObject* parent = nullptr);

    // "Exportieren": refuses an empty field, otherwise exports.
    void exportClicked(const QString& databasePath, const QString& outputFile, const QString& separator);
    // Reads the addresses and writes the file, reporting its own result. The file is replaced only when the
    // new one is complete.
    void exportEmailAddresses(const QString& databasePath, const QString& outputFile, const QString& separator);

    // The browse buttons; nullopt when cancelled.
    std::optional<QString> browseDatabase(const QString& current);
    std::optional<QString> browseOutputFile(const QString& current);

Q_SIGNALS:
    // Around the export, for the hourglass.
    void busyChanged(bool busy);

private:
    Prompter& m_prompter;
};

} // namespace cafe::mailexport
