/*
 * Writes values into text files of [section] and key=value lines and reads them back.
 * writeRegistryValue() takes a root that is either a short registry name or the path of an
 * existing file, checks kind, names and value, and hands one line of text to ProfileFile::write().
 * For a registry root that text carries a type prefix, from which RegistryStore::value() rebuilds
 * the value; for a plain file it is the bare text. RegistryStore maps a named root to a file in
 * one folder, which setFolder() can replace for the whole process.
 */
#include "common/RegistryWriter.h"

#include "common/Regional.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <limits>
#include <optional>

namespace cafe {

namespace {

// Guards folderOverride, which setFolder() and folder() may touch from different threads.
QMutex folderMutex;
QString folderOverride;

struct RootName {
    const char* shortName;
    const char* longName;
    RegistryRoot root;
};

// parseRootKey() looks up the short name, rootName() the enum value; the long name becomes the
// file's base name, so changing one would leave values already stored under the old file name
// unread.
constexpr RootName rootNames[] = {
    {"HKCU", "HKEY_CURRENT_USER", RegistryRoot::CurrentUser},
    {"HKLM", "HKEY_LOCAL_MACHINE", RegistryRoot::LocalMachine},
    {"HKU", "HKEY_USERS", RegistryRoot::Users},
    {"HKCC", "HKEY_CURRENT_CONFIG", RegistryRoot::CurrentConfig},
    {"HKDD", "HKEY_DYN_DATA", RegistryRoot::DynData},
    {"HKCR", "HKEY_CLASSES_ROOT", RegistryRoot::ClassesRoot},
};

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// Names that would change the file's structure when written as they stand.
bool usableSection(const QString& section)
{
    // sectionOf() ends the name at the first ']', so a section "a]b" would be read back as "a".
    return !hasLineBreak(section) && !section.contains(QLatin1Char(']'));
}

bool usableKey(const QString& key)
{
    // Checked trimmed because write() trims the key too: " [x" would land in the file as "[x" and
    // be taken for a section header. An '=' in the key would move the split between key and text,
    // as the first one on the line counts.
    const QString k = key.trimmed();
    return !k.isEmpty() && !hasLineBreak(key) && !key.contains(QLatin1Char('='))
        && !k.startsWith(QLatin1Char('[')) && !k.startsWith(QLatin1Char(';'));
}

QString lineText(QByteArray line)
{
    // A byte order mark would stand before the '[' of a header on the first line and hide that
    // section.
    if (line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);
    while (line.endsWith('\r') || line.endsWith('\n'))
        line.chop(1);
    return QString::fromUtf8(line).trimmed();
}

// The section name of a "[name]" line.
std::optional<QString> sectionOf(const QString& line)
{
    if (!line.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = line.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    // For "[ab] x" the bracket is at 3, so two characters from position 1 give "ab"; what follows
    // the bracket is ignored.
    return line.mid(1, close - 1).trimmed();
}

bool sameName(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Each line keeps its own '\n', so that write() can put untouched lines back byte for byte. "a\nb"
// gives "a\n" and "b"; empty content gives no lines.
QList<QByteArray> linesOf(const QByteArray& content)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        end = end < 0 ? content.size() : end + 1;
        lines << content.mid(start, end - start);
        start = end;
    }
    return lines;
}

std::optional<bool> toBoolean(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        // NaN compares unequal to zero and so counts as true.
        return value.toDouble() != 0.0;
    case QMetaType::QString: {
        bool ok = false;
        const bool b = Regional::parseBool(value.toString(), &ok);
        return ok ? std::optional<bool>(b) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<qint32> toLong(const QVariant& value)
{
    double number = 0.0;
    switch (value.typeId()) {
    case QMetaType::Bool:
        number = value.toBool() ? -1.0 : 0.0; // Basic's True
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        number = value.toDouble();
        break;
    case QMetaType::QString: {
        bool ok = false;
        number = Regional::parseNumber(value.toString(), &ok);
        if (!ok)
            return std::nullopt;
        break;
    }
    default:
        return std::nullopt;
    }
    // Rounded before the range check, so 2147483647.4 still fits; ties go to the even number, 2.5
    // to 2 and 3.5 to 4. NaN and infinity pass through the rounding unchanged and are refused
    // below, before the cast, which would be undefined for them.
    number = Regional::roundHalfEven(number, 0);
    if (!std::isfinite(number) || number < std::numeric_limits<qint32>::min()
        || number > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(number);
}

} // namespace

RegistryRoot parseRootKey(const QString& root)
{
    // Only the short names are matched, in any case. Other text, a long name included, counts as a
    // file path, and that file must already exist and not be hidden: a write never creates a plain
    // file.
    const QString upper = root.toUpper();
    for (const RootName& name : rootNames) {
        if (upper == QLatin1String(name.shortName))
            return name.root;
    }
    if (root.isEmpty())
        return RegistryRoot::None;
    const QFileInfo info(root);
    if (info.exists() && info.isFile() && !info.isHidden())
        return RegistryRoot::IniFile;
    return RegistryRoot::None;
}

// The checks run from root to kind to names and value, and the first that fails decides the code
// returned; the file is touched only after all of them have passed.
int writeRegistryValue(const QString& root, const QString& keyPath, const QString& valueName,
                       const QString& kind, const QVariant& value)
{
    const RegistryRoot parsed = parseRootKey(root);
    if (parsed == RegistryRoot::None)
        return RegistryRootUnusable;
    const QString k = kind.toUpper();
    if (k != QLatin1String("S") && k != QLatin1String("B") && k != QLatin1String("D"))
        return RegistryKindUnknown;

    if (parsed == RegistryRoot::IniFile) {
        if (k != QLatin1String("S"))
            return RegistryKindNotForIniFile;
        if (!value.isValid() || value.isNull())
            return RegistryValueNotConvertible;
        // An empty valueName fails here, whereas a registry root takes it as the default value
        // "@".
        if (!usableSection(keyPath) || !usableKey(valueName))
            return RegistryKeyNotOpened;
        // The text follows the current locale: 1.5 is written as "1,5" where the decimal sign is a
        // comma.
        const QString text = Regional::valueText(value);
        if (hasLineBreak(text))
            return RegistryValueNotConvertible;
        return ProfileFile::write(root, keyPath, valueName, text) ? RegistryWritten : RegistryWriteFailed;
    }

    if (!usableSection(keyPath))
        return RegistryKeyNotOpened;
    // The nameless default value of a key, as .reg files write it.
    const QString name = valueName.isEmpty() ? QStringLiteral("@") : valueName;
    if (!usableKey(name))
        return RegistryKeyNotOpened;
    if (!value.isValid() || value.isNull())
        return RegistryValueNotConvertible;

    QString stored;
    if (k == QLatin1String("S")) {
        const QString text = Regional::valueText(value);
        if (hasLineBreak(text))
            return RegistryValueNotConvertible;
        // read() trims what follows the '='; with the prefix in front, blanks at the start of the
        // text survive that.
        stored = QStringLiteral("sz:") + text;
    } else if (k == QLatin1String("B")) {
        const auto b = toBoolean(value);
        if (!b)
            return RegistryValueNotConvertible;
        // value() gives this back as a QByteArray of two bytes, not as a bool.
        stored = *b ? QStringLiteral("hex:ff,ff") : QStringLiteral("hex:00,00");
    } else {
        const auto d = toLong(value);
        if (!d)
            return RegistryValueNotConvertible;
        // The unsigned cast keeps the 32 bits of a negative number: -1 becomes "dword:ffffffff",
        // 10 becomes "dword:0000000a". value() casts back to the signed number.
        stored = QStringLiteral("dword:%1").arg(static_cast<quint32>(*d), 8, 16, QLatin1Char('0'));
    }

    const QString file = RegistryStore::fileOf(parsed);
    // The folder is made on demand, since QSaveFile does not create missing directories.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return RegistryKeyNotOpened;
    return ProfileFile::write(file, keyPath, name, stored) ? RegistryWritten : RegistryWriteFailed;
}

void RegistryStore::setFolder(const QString& folder)
{
    QMutexLocker lock(&folderMutex);
    folderOverride = folder;
}

QString RegistryStore::folder()
{
    {
        QMutexLocker lock(&folderMutex);
        // An empty override means none is set, so setFolder() with an empty text brings the
        // standard location back.
        if (!folderOverride.isEmpty())
            return folderOverride;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Kolm/registry");
}

QString RegistryStore::rootName(RegistryRoot root)
{
    for (const RootName& name : rootNames) {
        if (name.root == root)
            return QLatin1String(name.longName);
    }
    return {};
}

QString RegistryStore::fileOf(RegistryRoot root)
{
    const QString name = rootName(root);
    // None and IniFile are not in rootNames and have no store file; value() then returns an
    // invalid QVariant.
    if (name.isEmpty())
        return {};
    return QDir(folder()).filePath(name + QStringLiteral(".ini"));
}

QVariant RegistryStore::value(RegistryRoot root, const QString& keyPath, const QString& valueName)
{
    const QString file = fileOf(root);
    if (file.isEmpty())
        return {};
    const QVariant raw = ProfileFile::read(file, keyPath, valueName.isEmpty() ? QStringLiteral("@") : valueName);
    if (!raw.isValid())
        return {};
    // The prefix decides the type returned: a QString, a QByteArray or a qint32. Text without a
    // known prefix gives an invalid QVariant, just as a missing entry does.
    const QString text = raw.toString();
    if (text.startsWith(QLatin1String("sz:")))
        return text.mid(3);
    if (text.startsWith(QLatin1String("hex:"))) {
        QByteArray bytes;
        for (const QString& part : text.mid(4).split(QLatin1Char(','), Qt::SkipEmptyParts))
            bytes.append(static_cast<char>(part.toUInt(nullptr, 16)));
        return bytes;
    }
    if (text.startsWith(QLatin1String("dword:")))
        return static_cast<qint32>(text.mid(6).toUInt(nullptr, 16));
    return {};
}

namespace ProfileFile {

// Replaces the key's line in the first section of that name, or adds the line there, or appends a
// new section. The whole file is read, changed in memory and written anew, so other lines and
// their comments stay as they are.
bool write(const QString& file, const QString& section, const QString& key, const QString& text)
{
    QByteArray content;
    {
        QFile in(file);
        if (in.exists()) {
            // A missing file counts as empty and gets created, but one that exists and can't be
            // read must stop here, or its content would be replaced by the single entry.
            if (!in.open(QIODevice::ReadOnly))
                return false;
            content = in.readAll();
        }
    }
    // One "\r\n" anywhere makes the new lines end that way too; a new file gets "\n".
    const QByteArray eol = content.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    QList<QByteArray> lines = linesOf(content);
    const QByteArray entry = (key.trimmed() + QLatin1Char('=') + text).toUtf8() + eol;

    bool inSection = false;
    qsizetype sectionEnd = -1; // after the section's last non-empty line
    bool written = false;
    for (qsizetype i = 0; i < lines.size() && !written; ++i) {
        const QString line = lineText(lines.at(i));
        if (const auto name = sectionOf(line)) {
            // The next header ends the search, even if a later section has the same name. An entry
            // added to the first one is also the one read() meets first.
            if (inSection)
                break;
            inSection = sameName(*name, section);
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection || line.isEmpty())
            continue;
        // Blank lines don't move this mark, so a new entry goes before them: with "[a]", "x=1",
        // "", "[b]" it stays at 2, and the entry lands right after "x=1".
        sectionEnd = i + 1;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line that begins with '=' has no key and is passed over.
        if (eq > 0 && sameName(line.left(eq), key)) {
            lines[i] = entry;
            written = true;
        }
    }
    if (!written) {
        // Without this, an entry added after an unterminated last line would run on in that line.
        if (!lines.isEmpty() && !lines.last().endsWith('\n'))
            lines.last().append(eol);
        if (sectionEnd >= 0) {
            if (sectionEnd > 0 && !lines.at(sectionEnd - 1).endsWith('\n'))
                lines[sectionEnd - 1].append(eol);
            lines.insert(sectionEnd, entry);
        } else {
            lines << (QLatin1Char('[') + section.trimmed() + QLatin1Char(']')).toUtf8() + eol << entry;
        }
    }

    // QSaveFile writes to a temporary file and puts it in place at commit(), so a return before
    // that leaves the old file whole.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    for (const QByteArray& line : lines) {
        if (out.write(line) != line.size())
            return false;
    }
    return out.commit();
}

// Returns the first match in file order, going through every section of that name. An invalid
// QVariant means no file or no such key; a key with nothing after the '=' gives an empty but valid
// text.
QVariant read(const QString& file, const QString& section, const QString& key)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    bool inSection = false;
    for (const QByteArray& raw : linesOf(in.readAll())) {
        const QString line = lineText(raw);
        if (const auto name = sectionOf(line)) {
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The split is at the first '=', so "k=a=b" gives "a=b".
        if (eq > 0 && sameName(line.left(eq), key))
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace ProfileFile

} // namespace cafe
