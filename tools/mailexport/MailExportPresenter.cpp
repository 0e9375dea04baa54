/*
 * Exports the e-mail addresses in a database to a text file as a single line and tells the user
 * how it went. exportClicked() turns empty fields away and brackets the work with busyChanged;
 * exportEmailAddresses() reads the addresses, lets go of the database and then replaces the output
 * file. Failures are gathered in one error text, which is shown at the end.
 */
#include "tools/mailexport/MailExportPresenter.h"

#include "platform/Database.h"
#include "platform/FailureMessage.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

namespace cafe::mailexport {

namespace {

// Both name one existing file, through whatever links or spellings.
bool sameFile(const QString& a, const QString& b)
{
    // stat() follows symbolic links, and device plus inode identify a file, so hard links match
    // too. If either path does not exist, as with a new output file, the answer is false.
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

} // namespace

QString mailAddressLine(const QStringList& addresses, const QString& separator)
{
    // The separator stands only between addresses: "a" and "b" with ";" give "a;b" and one line
    // end.
    return addresses.join(separator) + QStringLiteral("\r\n");
}

MailExportPresenter::MailExportPresenter(Prompter& prompter, QObject* parent)
    : QObject(parent), m_prompter(prompter)
{
}

void MailExportPresenter::exportClicked(const QString& databasePath, const QString& outputFile,
                                        const QString& separator)
{
    if (separator.isEmpty() || outputFile.isEmpty() || databasePath.isEmpty()) {
        m_prompter.tell(kFillAllFields, kTitle, Icon::Exclamation);
        return;
    }
    Q_EMIT busyChanged(true);
    // DbError and std::exception are caught inside, so the busy state is also lifted after such
    // failures.
    exportEmailAddresses(databasePath, outputFile, separator);
    Q_EMIT busyChanged(false);
}

void MailExportPresenter::exportEmailAddresses(const QString& databasePath, const QString& outputFile,
                                               const QString& separator)
{
    QString error;
    try {
        QStringList addresses;
        {
            // The inner block destroys the result and the database object before a message is
            // shown or the file is written.
            Database db = Database::open(databasePath);
            // The condition also drops NULL, since comparing it is never true in SQL. Without
            // DISTINCT, an address stored twice is exported twice.
            const ResultTable rows = db.query(QStringLiteral(
                "SELECT EmailAddress FROM Tbl_Users WHERE EmailAddress <> '' ORDER BY EmailAddress ASC"));
            for (const ResultRow& row : rows.rows())
                addresses << row.value(0).toString();
        }
        if (addresses.isEmpty()) {
            m_prompter.tell(kNoAddresses, kTitle, Icon::Exclamation);
            return;
        }
        // QSaveFile writes to a temporary file and puts it in place only on commit(), so a failed
        // export leaves an existing file as it was.
        QSaveFile file(outputFile);
        // The file is replaced whole: naming the database itself would put the line in place of every customer.
        if (sameFile(outputFile, databasePath))
            error = QStringLiteral("The output file is the database itself; choose another file.");
        // Customers' addresses: readable by their owner only, like every other file with customers' data.
        else if (!file.open(QIODevice::WriteOnly)
                 || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            error = file.errorString();
        else {
            file.write(mailAddressLine(addresses, separator).toUtf8());
            // The result of write() need not be looked at: QSaveFile remembers a write error and
            // commit() then fails.
            if (!file.commit())
                error = file.errorString();
        }
        if (error.isEmpty()) {
            m_prompter.tell(kExportDone, kTitle, Icon::Information);
            return;
        }
    } catch (const DbError& e) {
        qWarning("%s", qPrintable(FailureMessage::logText(e)));
        error = FailureMessage::of(e);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // Reached by failures only; an empty result and a finished export have already returned.
    m_prompter.tell(kErrorIntro + QStringLiteral("\r\n\r\n") + error, kTitle, Icon::Critical);
}

std::optional<QString> MailExportPresenter::browseDatabase(const QString& current)
{
    return m_prompter.askOpenFile(QString(),
                                  QStringLiteral("Datenbank (*.db *.mdb);;Alle Dateien (*)"), current);
}

std::optional<QString> MailExportPresenter::browseOutputFile(const QString& current)
{
    return m_prompter.askSaveFile(QString(), QStringLiteral("Text Dateien (*.txt);;Alle Dateien (*)"), current);
}

} // namespace cafe::mailexport
