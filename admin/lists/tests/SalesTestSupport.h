#pragma once

#include "admin/core/ListWindow.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/StatusPanel.h"
#include "admin/lists/OrdersOnDesk.h"
#include "admin/lists/SalesLists.h"
#include "common/RecordString.h"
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

// The screen as the sales renderers see it: modal shows are recorded and return at once, after `onModal` ran
// (the user's time in the window).
class FakeScreen final : public SalesWindows {
public:
    void showModal(ListWindow& window) override
    {
        modal << window.formName();
        window.showModal();
        hourglassAtModal = hourglass;
        if (onModal)
            onModal();
    }
    void showModal(OrdersOnDesk& window) override
    {
        modal << OrdersOnDesk::formName();
        for (int r = 0; r < window.List().rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < window.List().columnCount(); ++c)
                row << window.List().cell(r, c).text;
            goods << row;
        }
        orderLines = window.ListOrder().rowCount();
        if (onModal)
            onModal();
    }
    FieldForm* dialog(const QString& formName) override
    {
        if (!dialogs.contains(formName))
            return nullptr;
        loaded << formName;
        return dialogs.value(formName);
    }
    void showDialogModal(const QString& formName) override
    {
        modal << formName;
        if (onModal)
            onModal();
    }
    void setHourglass(bool on) override
    {
        hourglass = on;
        pointer << on;
    }

    QStringList modal;
    QStringList loaded;
    QHash<QString, FieldForm*> dialogs;
    QList<QStringList> goods;
    int orderLines = -1;
    bool hourglass = false;
    bool hourglassAtModal = false;
    QList<bool> pointer;
    std::function<void()> onModal;
};

// A record string from its fields.
inline QString record(const QStringList& fields)
{
    return RecordString::join(fields);
}

inline QStringList rowTexts(const ListModel& model, int row)
{
    QStringList texts;
    for (int c = 0; c < model.columnCount(); ++c)
        texts << model.cell(row, c).text;
    return texts;
}

inline QList<int> widths(const ListModel& model)
{
    QList<int> w;
    for (const ListColumn& c : model.columns())
        w << c.widthTwips;
    return w;
}

inline QStringList titles(const ListModel& model)
{
    QStringList t;
    for (const ListColumn& c : model.columns())
        t << c.title;
    return t;
}

class SalesListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        services.processEvents = [this] {
            steps.push_back(int(progress.value()));
            labels << progress.lblRender();
            if (onEvents)
                onEvents();
        };
    }

    ListWindow& windowWithCaption(const QString& formName, const QString& caption)
    {
        ListWindow& w = windows.window(formName);
        w.setCaption(caption);
        return w;
    }

    cafe::test::LocaleGuard locale{"de_DE"};
    cafe::test::ManualClock clock{QDateTime(QDate(2004, 5, 13), QTime(9, 15))};
    cafe::test::ScriptedPrompter prompter;
    Panels panels;
    ListWindows windows;
    ProgressWindow progress{clock, panels};
    RenderServices services{prompter, clock, progress, panels, windows, {}};
    FakeScreen screen;
    std::vector<int> steps;
    QStringList labels;
    std::function<void()> onEvents;
};

} // namespace cafe::admin::test
