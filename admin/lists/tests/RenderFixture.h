#pragma once

#include "admin/core/ListWindow.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/StatusPanel.h"
#include "admin/lists/DialogForm.h"
#include "admin/lists/RenderFrame.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ScriptedPrompter.h"

#include <QHash>
#include <QList>
#include <QPair>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace cafe::admin::test {

class Panels final : public StatusPanel {
public:
    void setPanelText(int panel, const QString& text) override { texts[panel] = text; }
    QString panelText(int panel) const override { return texts.value(panel); }
    QHash<int, QString> texts;
};

// A dialog's fields, recording every write in order.
class RecordingForm final : public DialogForm {
public:
    void setItems(const QString& control, const QStringList& items) override
    {
        writes.append({control + QStringLiteral(" items"), items});
        values.insert(control + QStringLiteral(" items"), items);
    }
    void setShown(const QString& control, bool shown) override { writes.append({control + QStringLiteral(" shown"), shown}); }
    void setField(const QString& control, const QVariant& value) override
    {
        writes.append({control, value});
        values.insert(control, value);
    }
    QVariant field(const QString& control) const override { return values.value(control); }
    QStringList controls() const
    {
        QStringList names;
        for (const auto& w : writes)
            names << w.first;
        return names;
    }
    QList<QPair<QString, QVariant>> writes;
    QHash<QString, QVariant> values;
};

// What every renderer writes to: German formats, the clock at 13.05.2004 09:15:00, and the progress values and
// labels seen each time events ran, after which `onEvents` runs (the user's time between steps).
class RenderFixture : public ::testing::Test {
protected:
    RenderFixture()
    {
        // Every step shows, so that the tests see each step's value and text.
        services.refreshEvery = std::chrono::milliseconds(0);
        services.elapsedMs = [this] { return clock.elapsedMs(); };
        services.processEvents = [this] {
            progressAtEvents.push_back(int(progress.value()));
            labels << progress.lblRender();
            if (onEvents)
                onEvents();
        };
    }

    cafe::test::LocaleGuard locale{"de_DE"};
    cafe::test::ManualClock clock{QDateTime(QDate(2004, 5, 13), QTime(9, 15))};
    cafe::test::ScriptedPrompter prompter;
    Panels panels;
    ListWindows windows;
    ProgressWindow progress{clock, panels};
    RenderServices services{prompter, clock, progress, panels, windows, {}};
    std::vector<int> progressAtEvents;
    QStringList labels;
    std::function<void()> onEvents;
};

} // namespace cafe::admin::test
