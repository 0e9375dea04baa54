/*
 * Turns a caught exception into German words for the staff and into a separate line for the log.
 * of() finds the cause through the exception's dynamic type: a failure with words of its own keeps
 * them, and one that carries a kind gets the sentence cause() holds for that kind. The site's
 * description of what failed is then put in front. fileFailed() does the like for a file, starting
 * from Qt's error code, and logs the system's words as it goes. Nothing is stored between calls.
 */
#include "platform/FailureMessage.h"

#include "platform/Database.h"
#include "platform/EngineError.h"

#include <QFileDevice>
#include <QFileInfo>

namespace cafe {

namespace {

// The name given, or the words without it.
QString naming(const QString& detail, const QString& withDetail, const QString& without)
{
    // A null detail counts as empty. Otherwise it replaces the %1 that `withDetail` must contain:
    // "cafe.db" gives "Die Datenbankdatei cafe.db gibt es nicht."
    return detail.isEmpty() ? without : withDetail.arg(detail);
}

} // namespace

// The switch names every FailureKind and has no default, so a compiler that checks enum switches
// can point out a newly added kind. Kinds whose sentence has no placeholder ignore `detail`.
QString FailureMessage::cause(FailureKind kind, const QString& detail)
{
    switch (kind) {
    // Only kind and detail arrive here, not the failure's text, so Own can get no more than the
    // general database words. of() takes an engine's own text before it would come to this.
    case FailureKind::Own:
    case FailureKind::DatabaseFault:
        return databaseFailedText();
    case FailureKind::Internal:
        return failedText();
    case FailureKind::NoDatabase:
        return naming(detail, QStringLiteral("Die Datenbankdatei %1 gibt es nicht."),
            QStringLiteral("Es ist keine Datenbank angegeben."));
    case FailureKind::PathIsFolder:
        return naming(detail, QStringLiteral("Der Pfad %1 ist ein Ordner, keine Datenbankdatei."),
            QStringLiteral("Der Pfad ist ein Ordner, keine Datenbankdatei."));
    case FailureKind::NotADatabase:
        return naming(detail, QStringLiteral("Die Datei %1 ist keine Datenbank, oder sie ist beschädigt."),
            QStringLiteral("Die Datenbank ist beschädigt."));
    case FailureKind::CannotOpen:
        return naming(detail,
            QStringLiteral("Die Datenbankdatei %1 kann nicht geöffnet, gelesen oder geschrieben werden (ihre Rechte, "
                           "ihr Ordner oder ihr Datenträger)."),
            QStringLiteral("Die Datenbank kann nicht geöffnet werden."));
    case FailureKind::NoConnection:
        // The sentence supplies the full stop after %1, so the reason should come without one.
        return naming(detail, QStringLiteral("Keine Verbindung zum Datenbankserver: %1."),
            QStringLiteral("Keine Verbindung zum Datenbankserver."));
    case FailureKind::NoAnswer:
        // The detail is the bare number of seconds, such as "12,0"; the unit and the no-break
        // space before it belong to the sentence. Unlike many others, this text does not say that
        // nothing was stored, since outcomeUnknown() holds for this kind.
        return naming(detail,
            QStringLiteral("Der Datenbankserver antwortet nicht (keine Antwort innerhalb von %1\u00a0s); bitte später "
                           "erneut versuchen."),
            QStringLiteral("Der Datenbankserver antwortet nicht; bitte später erneut versuchen."));
    case FailureKind::ConnectionLost:
        // Here too the write may have been stored (see outcomeUnknown()), so the text must not
        // promise that nothing was.
        return QStringLiteral("Die Verbindung zur Datenbank ist abgebrochen; bitte erneut versuchen.");
    case FailureKind::Busy:
        // With the seconds: a lock another connection held, waited for until the server gave the statement up.
        return naming(detail,
            QStringLiteral("Die Datenbank wartet auf eine Sperre, die eine andere Verbindung hält; die Anweisung wurde "
                           "nach %1\u00a0s aufgegeben, es wurde nichts gespeichert. Bitte später erneut versuchen."),
            QStringLiteral("Die Datenbank ist gerade von einem anderen Programm belegt; es wurde nichts "
                           "gespeichert. Bitte später erneut versuchen."));
    case FailureKind::RefusedText:
        return naming(detail,
            QStringLiteral("Ein Text enthält das Zeichen mit dem Code %1, das nicht gespeichert werden kann."),
            QStringLiteral("Ein Text enthält ein Zeichen, das nicht gespeichert werden kann; es wurde nichts "
                           "gespeichert."));
    case FailureKind::InvalidValue:
        return QStringLiteral("Ein Wert liegt außerhalb des erlaubten Bereichs oder hat nicht die erwartete Form; es "
                              "wurde nichts gespeichert.");
    case FailureKind::CommitFailed:
        return QStringLiteral("Die Änderungen konnten nicht in die Datenbank geschrieben werden; es wurde nichts "
                              "gespeichert.");
    case FailureKind::WriteRefused:
        return QStringLiteral("Die Datenbank nimmt keine Änderungen an (sie ist schreibgeschützt, oder es fehlen die "
                              "Rechte); es wurde nichts gespeichert.");
    case FailureKind::DiskFull:
        return QStringLiteral("Der Datenträger der Datenbank ist voll; es wurde nichts gespeichert.");
    case FailureKind::IoError:
        return naming(detail,
            QStringLiteral("Die Datenbankdatei %1 kann nicht gelesen oder geschrieben werden (ihr Datenträger)."),
            QStringLiteral("Die Datenbank kann nicht gelesen oder geschrieben werden (ihr Datenträger)."));
    case FailureKind::Conflict:
        return QStringLiteral("Die Änderung widerspricht den gespeicherten Daten (ein Eintrag gibt es schon, oder er "
                              "wird noch gebraucht); es wurde nichts gespeichert.");
    case FailureKind::NotACafeDatabase:
        // The missing table that `detail` may name is not shown to the staff.
        return QStringLiteral("Die Datenbank ist keine Cafe-Datenbank. Mit \"createcafedb <Datenbank>\" wird eine "
                              "angelegt, oder die Datenbank des Cafes angeben.");
    case FailureKind::OutdatedDatabase:
        return QStringLiteral("Die Cafe-Datenbank stammt von einer älteren Version. Mit \"createcafedb --upgrade "
                              "<Datenbank>\" wird sie auf den neuen Stand gebracht.");
    case FailureKind::CaseRules:
        return QStringLiteral("Die PostgreSQL-Datenbank wurde mit einer Sortierung angelegt, unter der Texte nicht "
                              "ohne Rücksicht auf Groß- und Kleinschreibung verglichen werden. Die Cafe-Datenbank "
                              "muss mit einer Unicode-Sortierung angelegt werden.");
    }
    // Reached only by a value outside the enumerators, for instance one made by a cast.
    return failedText();
}

namespace {

// The cause a failure tells: its own text, or the words of its kind.
QString causeOf(const std::exception& error)
{
    if (const auto* told = dynamic_cast<const ToldFailure*>(&error))
        return told->text();
    if (const auto* engine = dynamic_cast<const EngineError*>(&error)) {
        // An engine's text is shown only for the kind Own. For other kinds it is dropped here and
        // reaches no one but the reader of the log, through logText().
        if (engine->kind() == FailureKind::Own)
            return engine->text();
        return FailureMessage::cause(engine->kind(), engine->detail());
    }
    // A DbError's text is never shown, whatever its kind; even Own leads to the general database
    // sentence.
    if (const auto* db = dynamic_cast<const DbError*>(&error))
        return FailureMessage::cause(db->kind(), db->detail());
    // Any other exception, such as std::bad_alloc, may carry technical English in what(), so the
    // staff get the general sentence.
    return FailureMessage::failedText();
}

} // namespace

// Joins what failed and why. The cause stands alone when the site gave no words or when it already
// begins with exactly those words, which would otherwise appear twice.
QString FailureMessage::of(const std::exception& error, const QString& whatFailed)
{
    const QString told = causeOf(error);
    // An engine's own text may itself begin with what failed.
    if (whatFailed.isEmpty() || told.startsWith(whatFailed))
        return told;
    // A blank line parts the two: "Die Buchung ist fehlgeschlagen." would stand above "Der
    // Datenträger der Datenbank ist voll; ...".
    return whatFailed + QStringLiteral("\r\n\r\n") + told;
}

// Returns the failure and does not throw it; that is left to the caller. It reads the error state
// held by `file`, so it must be called before another operation on the file changes or clears that
// state.
ToldFailure FailureMessage::fileFailed(const QFileDevice& file)
{
    // A relative name is completed from the current directory, so that the message also tells the
    // folder.
    const QString name = QFileInfo(file.fileName()).absoluteFilePath();
    // The system's reason is logged here because the returned ToldFailure does not carry it.
    qWarning("%s: %s", qPrintable(name), qPrintable(file.errorString()));
    switch (file.error()) {
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
        return ToldFailure(QStringLiteral("Die Datei %1 kann nicht angelegt oder geöffnet werden (ihre Rechte oder ihr "
                                          "Ordner).").arg(name));
    case QFileDevice::RemoveError:
        return ToldFailure(QStringLiteral("Die Datei %1 kann nicht ersetzt werden (ihre Rechte oder ihr Ordner).")
                               .arg(name));
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError:
        return ToldFailure(QStringLiteral("Die Datei %1 kann nicht geschrieben werden (ihr Datenträger ist voll oder "
                                          "nicht erreichbar).").arg(name));
    // The remaining codes give no cause the staff could act on, so the sentence names only the
    // file.
    default:
        return ToldFailure(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(name));
    }
}

// Unlike of(), this keeps the failure's original text and adds its number for the two
// database-related types, whatever their kind.
QString FailureMessage::logText(const std::exception& error)
{
    if (const auto* engine = dynamic_cast<const EngineError*>(&error))
        return QStringLiteral("%1 (%2)").arg(engine->text()).arg(engine->number());
    if (const auto* db = dynamic_cast<const DbError*>(&error))
        return QStringLiteral("%1 (%2)").arg(db->text()).arg(db->number());
    // A ToldFailure comes this way too: its what() was made with toStdString(), which is UTF-8, so
    // umlauts survive the way back.
    return QString::fromUtf8(error.what());
}

} // namespace cafe
