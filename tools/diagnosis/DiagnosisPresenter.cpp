/*
 * Goes through the computers of a cafe database by name and records each one's address, its answer
 * to an echo request and the versions of three installed components. run() drives this: the
 * resolver gives the address, the pinger the status, and only for a computer that replied do
 * installFolder() and installedVersion() look at files. Each finished computer becomes a row of
 * m_rows, announced by rowAdded(), so a view can follow the run. The table is read completely
 * beforehand, and a failure to read it ends in a dialog.
 */
#include "tools/diagnosis/DiagnosisPresenter.h"

#include "common/VersionRecord.h"
#include "platform/Database.h"
#include "platform/FailureMessage.h"

#include <QDir>
#include <QFileInfo>

namespace cafe::diagnosis {

QStringList columnTitles()
{
    // The order must match enum Column. The last three titles are also the file names that run()
    // looks for.
    return {QStringLiteral("Name"),          QStringLiteral("IP Addresse"),        QStringLiteral("Status"),
            QStringLiteral("Aktiviert"),     QStringLiteral("ZorvaneClient.exe"), QStringLiteral("KolmDataEngine.dll"),
            QStringLiteral("KolmSeatStore.dll")};
}

QString progressCaption(int i, int maximum)
{
    return QStringLiteral("Status (%1 von %2)").arg(i).arg(maximum);
}

QString installFolder(const QString& pathTemplate, const QString& computerName)
{
    // The name must be a single path element: "../etc" holds a slash and is refused, "pc..1"
    // passes. The empty result makes installedVersion() look nowhere.
    if (computerName.isEmpty() || computerName == QLatin1String(".") || computerName == QLatin1String("..")
        || computerName.contains(QLatin1Char('/')) || computerName.contains(QLatin1Char('\\'))
        || computerName.contains(QChar(0)))
        return {};
    QString folder = pathTemplate;
    folder.replace(QStringLiteral("{ComputerName}"), computerName);
    return folder;
}

QString installedVersion(const QString& folder, const QString& component, const QString& fileName)
{
    if (folder.isEmpty())
        return kNotAvailable;
    const QDir dir(folder);
    // For KolmDataEngine the candidates are KolmDataEngine.dll, KolmDataEngine,
    // libKolmDataEngine.so, ZorvaneClient.exe and ZorvaneClient. The first that yields a version
    // wins, so an engine's own file goes before the copy linked into the client.
    QStringList candidates = {fileName, component, QStringLiteral("lib%1.so").arg(component)};
    if (component != QLatin1String("ZorvaneClient"))
        candidates << QStringLiteral("ZorvaneClient.exe") << QStringLiteral("ZorvaneClient");
    for (const QString& candidate : candidates) {
        const QString path = dir.filePath(candidate);
        if (!QFileInfo(path).isFile())
            continue;
        // The record is sought by component name, so the client's file gives the engine's version
        // and not its own. A file without that record does not end the search.
        const QString version = fileVersionOf(path, component);
        if (version != kNotAvailable)
            return version;
    }
    return kNotAvailable;
}

// The prompter, resolver and pinger are kept by reference and must outlive the presenter.
DiagnosisPresenter::DiagnosisPresenter(Prompter& prompter, HostResolver& resolver, Pinger& pinger, QObject* parent)
    : QObject(parent), m_prompter(prompter), m_resolver(resolver), m_pinger(pinger), m_rows(columnTitles())
{
}

std::optional<QString> DiagnosisPresenter::browseDatabase(const QString& current)
{
    return m_prompter.askOpenFile(QString(), QStringLiteral("Datenbanken (*.db *.mdb);;Alle Dateien (*)"),
                                  current);
}

void DiagnosisPresenter::showError(int number, const QString& text)
{
    m_prompter.tell(kErrorIntro + QStringLiteral("\r\n\r\n") + QString::number(number) + QStringLiteral("\r\n")
                        + text,
                    kTitle, Icon::Critical);
}

void DiagnosisPresenter::run(const QString& databasePath, const QString& installPathTemplate,
                             DiagnosisProgress& progress)
{
    // Emptied before the signal, so that a receiver of cleared() already sees no rows.
    m_rows = ResultTable(columnTitles());
    Q_EMIT cleared();

    ResultTable computers;
    try {
        Database db = Database::open(databasePath);
        computers = db.query(QStringLiteral("SELECT * FROM Tbl_Computer ORDER BY ComputerName ASC"));
    } catch (const DbError& e) {
        qWarning("%s", qPrintable(FailureMessage::logText(e)));
        showError(e.number(), FailureMessage::of(e));
        return;
    } catch (const std::exception& e) {
        // Such an exception carries no error number, so 0 is shown.
        showError(0, QString::fromUtf8(e.what()));
        return;
    }
    if (computers.isEmpty())
        return;

    const int count = computers.rowCount();
    const int nameColumn = computers.columnIndex(QStringLiteral("ComputerName"));
    const int enabledColumn = computers.columnIndex(QStringLiteral("Enabled"));
    // The titles from index 4 on. They pair by index with the components below, so both lists must
    // keep the same order.
    const QStringList files = columnTitles().mid(ColClient);
    const QStringList components = {QStringLiteral("ZorvaneClient"), QStringLiteral("KolmDataEngine"),
                                    QStringLiteral("KolmSeatStore")};
    bool icmpMissing = false;

    progress.show(1, count);
    for (int i = 1; i <= count; ++i) {
        // Asked before the row's work: a cancel seen at step 4 leaves rows 1 to 3, and the
        // progress window is still hidden after the loop.
        if (progress.step(i, progressCaption(i, count)))
            break;
        Q_EMIT busyChanged(true);
        const QString name = computers.value(i - 1, nameColumn).toString();
        const QString address = name.isEmpty() ? QString() : m_resolver.firstIPv4(name);
        const int status = address.isEmpty() ? PingStatus::NoAddress : m_pinger.ping(address);
        // Remembered over the whole loop, so that many computers give one dialog at the end.
        icmpMissing = icmpMissing || status == PingStatus::SetupFailed;
        // Only an answered echo counts as online; nothing else is worth a file read that could hang.
        const bool online = status == PingStatus::Reply;
        QStringList versions(3, kNotAvailable);
        if (online) {
            const QString folder = installFolder(installPathTemplate, name);
            for (int f = 0; f < 3; ++f)
                versions[f] = installedVersion(folder, components.at(f), files.at(f));
        }
        Q_EMIT busyChanged(false);

        const QVariant enabledValue = computers.value(i - 1, enabledColumn);
        // NULL or a value that is no truth value counts as enabled.
        const bool enabled = enabledValue.isNull() || !enabledValue.canConvert<bool>() || enabledValue.toBool();
        const int statusIcon = address.isEmpty() ? IconNoAddress : online ? IconOnline : IconOffline;
        m_rows.appendRow({name, address, statusIcon, enabled ? IconEnabled : IconOffline, versions.at(0),
                          versions.at(1), versions.at(2)});
        Q_EMIT rowAdded(m_rows.rowCount() - 1);
    }
    progress.hide();
    // Also reached after a cancel, for the computers done until then.
    if (icmpMissing)
        showError(kIcmpSetupError, kIcmpSetupText);
}

} // namespace cafe::diagnosis
