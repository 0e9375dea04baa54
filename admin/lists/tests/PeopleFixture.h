#pragma once

#include "admin/core/ListWindow.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/StatusPanel.h"
#include "admin/lists/RenderFrame.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ScriptedPrompter.h"

#include <QHash>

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

// German formats, the clock at 13.05.2004 09:15:00, and the progress values seen each time events ran.
class PeopleFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        services.processEvents = [this] {
            progressAtEvents.push_back(int(progress.value()));
            if (onEvents)
                onEvents();
        };
    }

    ListWindow& openWindow(const QString& formName, const QString& viewText)
    {
        ListWindow& w = windows.window(formName);
        w.setCaption(viewText);
        w.setContext(viewText);
        return w;
    }

    QStringList rowTexts(const ListWindow& w, int row) const
    {
        QStringList texts;
        for (int c = 0; c < w.list().columnCount(); ++c)
            texts << w.list().cell(row, c).text;
        return texts;
    }

    QStringList titles(const ListWindow& w) const
    {
        QStringList t;
        for (const ListColumn& c : w.list().columns())
            t << c.title;
        return t;
    }

    QList<int> widths(const ListWindow& w) const
    {
        QList<int> t;
        for (const ListColumn& c : w.list().columns())
            t << c.widthTwips;
        return t;
    }

    cafe::test::LocaleGuard locale{"de_DE"};
    cafe::test::ManualClock clock{QDateTime(QDate(2004, 5, 13), QTime(9, 15))};
    cafe::test::ScriptedPrompter prompter;
    Panels panels;
    ListWindows windows;
    ProgressWindow progress{clock, panels};
    RenderServices services{prompter, clock, progress, panels, windows, {}};
    std::vector<int> progressAtEvents;
    std::function<void()> onEvents;
};

} // namespace cafe::admin::test
