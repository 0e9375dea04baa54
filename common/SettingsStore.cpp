/*
 * Reads and writes text settings through ProfileFile, escaping a value on the way in and undoing
 * that on the way out. Both readSetting and saveSetting check the three names first, then let
 * fileOf pick the file below rootFolder. A save goes to the writer installed by a
 * SettingsWriterScope, if there is one, while reads go to the file regardless. One mutex guards
 * the two overrides, the root folder and the writer.
 */
#include "common/SettingsStore.h"

#include "common/RegistryWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <utility>

namespace cafe {

namespace {

QMutex rootMutex;
QString rootOverride;
// Null means that saves go to ProfileFile::write.
SettingsWriter* writerOverride = nullptr;

// Names become [section] and key= lines of the file; nothing in them may change its structure.
bool usableName(const QString& name)
{
    // The application's name becomes a file name, so a slash or backslash in it would lead to
    // another folder.
    static const QString forbidden = QStringLiteral("/\\[]=;\r\n");
    if (name.isEmpty() || name != name.trimmed())
        return false;
    for (QChar c : name) {
        if (forbidden.contains(c))
            return false;
    }
    return true;
}

// Values are kept on one line and exactly: line breaks and backslashes escaped, quotes around a value
// whose blanks at either end the file would otherwise lose.
QString encode(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else
            out += c;
    }
    // The check runs on the escaped text, so a line break at the end is already \n and needs no
    // quotes. A text that itself begins with a quote is wrapped too, otherwise decode would take
    // its own quotes for the added ones.
    if (out != out.trimmed() || out.startsWith(QLatin1Char('"')))
        out = QLatin1Char('"') + out + QLatin1Char('"');
    return out;
}

// Reverses encode: the outer quotes go first, then the escapes are read from left to right.
QString decode(QString stored)
{
    if (stored.size() >= 2 && stored.startsWith(QLatin1Char('"')) && stored.endsWith(QLatin1Char('"')))
        stored = stored.mid(1, stored.size() - 2);
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar c = stored.at(i);
        // A lone backslash at the very end has nothing to escape and is kept as it stands.
        if (c != QLatin1Char('\\') || i + 1 == stored.size()) {
            out += c;
            continue;
        }
        const QChar next = stored.at(++i);
        // An escaped character other than n or r stands for itself, which turns a doubled
        // backslash back into one.
        out += next == QLatin1Char('n') ? QChar(u'\n') : next == QLatin1Char('r') ? QChar(u'\r') : next;
    }
    return out;
}

} // namespace

void SettingsStore::setRootFolder(const QString& folder)
{
    QMutexLocker lock(&rootMutex);
    rootOverride = folder;
}

QString SettingsStore::rootFolder()
{
    {
        QMutexLocker lock(&rootMutex);
        if (!rootOverride.isEmpty())
            return rootOverride;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Kolm");
}

QString SettingsStore::fileOf(const QString& application)
{
    // The application's name matches without regard to case like the other names: an existing file under
    // another case is the application's file (the exact name first, otherwise the first in name order).
    const QDir root(rootFolder());
    const QString exact = application + QStringLiteral(".ini");
    if (!root.exists(exact)) {
        const QStringList files = root.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            if (file.compare(exact, Qt::CaseInsensitive) == 0)
                return root.filePath(file);
        }
    }
    // With no match in any case, the exact name is the path of a file yet to be created.
    return root.filePath(exact);
}

QString SettingsStore::readSetting(const QString& application, const QString& section, const QString& key,
                                   const QString& defaultValue)
{
    if (!usableName(application) || !usableName(section) || !usableName(key))
        return defaultValue;
    const QVariant stored = ProfileFile::read(fileOf(application), section, key);
    // Validity, not emptiness, decides here: a value stored as empty text is returned and does not
    // fall back to the default.
    return stored.isValid() ? decode(stored.toString()) : defaultValue;
}

bool SettingsStore::saveSetting(const QString& application, const QString& section, const QString& key,
                                const QString& text)
{
    if (!usableName(application) || !usableName(section) || !usableName(key))
        return false;
    const QString file = fileOf(application);
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    SettingsWriter* writer = nullptr;
    {
        // The pointer is copied under the lock and used after it is released, so a writer may call
        // rootFolder() without a deadlock.
        QMutexLocker lock(&rootMutex);
        writer = writerOverride;
    }
    return writer ? writer->write(file, section, key, encode(text)) : ProfileFile::write(file, section, key, encode(text));
}

SettingsWriterScope::SettingsWriterScope(SettingsWriter& writer)
{
    QMutexLocker lock(&rootMutex);
    // Only the address is kept, so the writer must outlive the scope. Remembering the previous one
    // lets scopes nest, provided they end in reverse order.
    m_previous = std::exchange(writerOverride, &writer);
}

SettingsWriterScope::~SettingsWriterScope()
{
    QMutexLocker lock(&rootMutex);
    writerOverride = m_previous;
}

} // namespace cafe
