#pragma once

#include "common/Prompter.h"

class QWidget;

namespace cafe {

// The prompter over QMessageBox, QInputDialog, QFileDialog and QColorDialog. Where no box can be shown
// (no application object, or a platform without a screen), every request gets its default answer at once.
class WidgetPrompter final : public Prompter {
public:
    explicit WidgetPrompter(QWidget* parent = nullptr);
    void setParent(QWidget* parent) { m_parent = parent; }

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
};

} // namespace cafe
