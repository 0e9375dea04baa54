#pragma once

#include <QString>
#include <QVariant>

namespace cafe {

// The predefined roots keep the numbers of the Windows handles; 1 marks an ini file, 0 an unusable root.
enum class RegistryRoot : quint32 {
    None = 0,
    IniFile = 1,
    ClassesRoot = 0x80000000u,
    CurrentUser = 0x80000001u,
    LocalMachine = 0x80000002u,
    Users = 0x80000003u,
    CurrentConfig = 0x80000005u,
    DynData = 0x80000006u,
};

// What writeRegistryValue did; no caller needs it, tests do.
enum RegistryStatus : int {
    RegistryWritten = 0,
    RegistryRootUnusable = 1,
    RegistryKeyNotOpened = 2,
    RegistryKindUnknown = 3,
    RegistryValueNotConvertible = 4,
    RegistryWriteFailed = 5,
    RegistryKindNotForIniFile = 6,
};

// A root name ("HKCU", any case) gives its root; the path of an existing ordinary, not hidden file
// gives IniFile; anything else None.
RegistryRoot parseRootKey(const QString& root);

// Kind "S" (text), "B" (16-bit truth value) or "D" (signed 32-bit number), any case. For an ini file
// only "S" writes, as [keyPath] valueName=text. Registry values are kept in one INI file per root in
// RegistryStore::folder(), section = key path, so that the lock-down can apply them and tests read them.
int writeRegistryValue(const QString& root, const QString& keyPath, const QString& valueName,
                       const QString& kind, const QVariant& value);

class RegistryStore {
public:
    // An empty text restores the default folder below the user's configuration folder.
    static void setFolder(const QString& folder);
    static QString folder();
    // e.g. "HKEY_CURRENT_USER"; empty for None and IniFile
    static QString rootName(RegistryRoot root);
    static QString fileOf(RegistryRoot root);
    // QString for "S", QByteArray of two bytes for "B", qint32 for "D"; invalid when absent.
    static QVariant value(RegistryRoot root, const QString& keyPath, const QString& valueName);
};

// The private-profile form of an ini file: [section] lines and key=value lines, names matched
// without regard to case, every other line kept as it stands.
namespace ProfileFile {
bool write(const QString& file, const QString& section, const QString& key, const QString& text);
// Invalid when the file, the section or the key is missing.
QVariant read(const QString& file, const QString& section, const QString& key);
}

} // namespace cafe
