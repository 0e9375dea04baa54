#pragma once

#include "admin/core/EditorDialog.h"
#include "admin/windows/KeyboardFocus.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace cafe::admin {

// The program's dialogs by form name, made by the factories that each window registers. A dialog lives from
// its first use until it is unloaded; unloading hides it and deletes it once control is back in the event loop.
class ProgramDialogs final : public QObject, public Dialogs {
    Q_OBJECT
public:
    struct Loaded {
        QObject* owner = nullptr; // deleted at unload
        EditorDialog* dialog = nullptr;
        // Its dialog window, kept a while after it closed (keepClosedWindows); null: none of its own.
        QWidget* window = nullptr;
    };
    using Factory = std::function<Loaded()>;

    explicit ProgramDialogs(QObject* parent = nullptr);
    ~ProgramDialogs() override;

    void registerDialog(const QString& formName, Factory factory);
    bool isRegistered(const QString& formName) const { return m_factories.contains(formName); }
    QStringList formNames() const { return m_factories.keys(); }

    EditorDialog& dialog(const QString& formName) override;
    EditorDialog* find(const QString& formName) override;
    void unload(const QString& formName) override;
    // An unloaded dialog whose window has closed is kept a while (ClosedWindowsKept), its time told by `clock`; else
    // it goes once control is back in the event loop.
    void keepClosedWindows(Clock& clock);

    // The caption of a window by its form name; the form name where none is known.
    static QString caption(const QString& formName);
    // What a command says when its window cannot be opened (a form name without registration): the window by
    // its caption.
    static QString missingText(const QString& formName);

Q_SIGNALS:
    void loaded(const QString& formName);
    void unloaded(const QString& formName);

private:
    struct Entry {
        QPointer<QObject> owner;
        EditorDialog* dialog = nullptr;
        QPointer<QWidget> window;
    };
    QHash<QString, Factory> m_factories;
    QHash<QString, Entry> m_loaded;
    std::unique_ptr<ClosedWindowsKept> m_closed;
};

} // namespace cafe::admin
