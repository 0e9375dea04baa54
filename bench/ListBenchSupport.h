#pragma once

// What the list benchmarks share: a status bar that only keeps its texts, a prompter that answers every
// question with its default, and the peak memory of the process.

#include "admin/core/StatusPanel.h"
#include "common/Prompter.h"

#include <QHash>
#include <QString>

#include <sys/resource.h>

namespace cafe::bench {

class Panels final : public admin::StatusPanel {
public:
    void setPanelText(int panel, const QString& text) override { texts[panel] = text; }
    QString panelText(int panel) const override { return texts.value(panel); }
    QHash<int, QString> texts;
};

class SilentPrompter final : public Prompter {
public:
    Answer ask(const Question& q) override { return q.defaultAnswer(); }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askFolder(const QString&, const QString&) override { return {}; }
    std::optional<quint32> askColor(const QString&, quint32) override { return {}; }
};

inline long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace cafe::bench
