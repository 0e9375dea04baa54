#pragma once

#include "common/Prompter.h"

#include <functional>

class QWidget;

namespace cafe {

// The prompter over QMessageBox, QInputDialog, QFileDialog and QColorDialog. Where no box can be shown
// (no application object, or a platform without a screen), every request gets its default answer at once.
class WidgetPrompter final : public Prompter {
public:
    explicit WidgetPrompter(QWidget* parent = nullptr);
    void setParent(QWidget* parent) { m_parent = parent; }
    // Where set, a question or another dialog ends hidden rather than closed (closing destroys its window, and keys
    // typed right behind the answer are dropped with it) and is handed to `keep`, which owns it from then on and
    // deletes it once those keys have gone on. Unset, it is closed and deleted as it is answered.
    using KeepClosed = std::function<void(QWidget& closed)>;
    void setKeepClosed(KeepClosed keep) { m_keepClosed = std::move(keep); }

    Answer ask(const Question& question) override;
    std::optional<QString> askText(const QString& title, const QString& label,
                                   const QString& defaultText = {}) override;
    std::optional<QString> askOpenFile(const QString& title, const QString& filter,
                                       const QString& startPath = {}) override;
    std::optional<QString> askSaveFile(const QString& title, const QString& filter,
                                       const QString& startPath = {}) override;
    std::optional<QString> askSaveFileUnconfirmed(const QString& title, const QString& filter) override;
    std::optional<QString> askFolder(const QString& title, const QString& startPath = {}) override;
    std::optional<quint32> askColor(const QString& title, quint32 initial) override;
    std::optional<FontChoice> askFont(const QString& title, const FontChoice& initial) override;

    // True where dialogs can be shown to a person.
    static bool canShow();

private:
    QWidget* m_parent;
    KeepClosed m_keepClosed;
};

} // namespace cafe
