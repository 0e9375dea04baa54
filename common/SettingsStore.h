#pragma once

#include <QString>

namespace cafe {

// The per-user store of program settings: text values addressed by application, section and key,
// names matched without regard to case. Each application keeps an INI file <root folder>/<application>.ini
// with a [section] per section. Every call reads or rewrites the file itself; a save replaces the file
// atomically, so a failed one leaves the old file.
// Where the store's saves go: the INI file. A test puts one in place that refuses, as a folder the program cannot
// write does; root, who runs the tests, writes any folder.
class SettingsWriter {
public:
    virtual ~SettingsWriter() = default;
    // False when the value could not be stored; the file then stays as it was.
    virtual bool write(const QString& file, const QString& section, const QString& key, const QString& text) = 0;
};

class SettingsStore {
public:
    // The folder that holds the applications' files; defaults to a folder below the user's
    // configuration folder. An empty text restores the default.
    static void setRootFolder(const QString& folder);
    static QString rootFolder();
    static QString fileOf(const QString& application);

    // The stored text, or the default when the value is absent or the store cannot be read.
    // A value stored as the empty text is present and reads as the empty text.
    static QString readSetting(const QString& application, const QString& section, const QString& key,
                               const QString& defaultValue = QString());
    // False when the value could not be stored; the old value then stays.
    static bool saveSetting(const QString& application, const QString& section, const QString& key,
                            const QString& text);
};

// Puts a writer in the file's place for a scope.
class SettingsWriterScope {
public:
    explicit SettingsWriterScope(SettingsWriter& writer);
    ~SettingsWriterScope();
    SettingsWriterScope(const SettingsWriterScope&) = delete;
    SettingsWriterScope& operator=(const SettingsWriterScope&) = delete;

private:
    SettingsWriter* m_previous;
};

} // namespace cafe
