/*
 * Stands in for the screen in sales tests and turns list models into plain lists to compare.
 * Renderers call FakeScreen where a user would see a window; it notes the call, lets onModal act
 * as that user, and returns. The results stay in its fields for the test to read afterwards.
 */
#pragma once

#include "admin/lists/OrdersOnDesk.h"
#include "admin/lists/SalesLists.h"
#include "admin/lists/tests/RenderFixture.h"
#include "common/RecordString.h"

#include <functional>

namespace cafe::admin::test {

// The screen as the sales renderers see it: modal shows are recorded and return at once, after `onModal` ran
// (the user's time in the window).
class FakeScreen final : public SalesWindows {
public:
    void showModal(ListWindow& window) override
    {
        modal << window.formName();
        window.showModal();
        // Taken before onModal runs, so it tells whether the pointer was an hourglass when the
        // window opened, whatever happens later.
        hourglassAtModal = hourglass;
        if (onModal)
            onModal();
    }
    void showModal(OrdersOnDesk& window) override
    {
        modal << OrdersOnDesk::formName();
        // The texts are copied before onModal can change them. Rows are appended, so a second show
        // adds to goods, while orderLines keeps the latest count.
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
        // An unregistered form gives null and is not noted in loaded.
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
    // Not owned: the test keeps the forms alive while the screen may hand them out.
    QHash<QString, FieldForm*> dialogs;
    QList<QStringList> goods;
    // -1 means that no order window was shown, as 0 is a valid count.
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

class SalesListTest : public RenderFixture {
protected:
    ListWindow& windowWithCaption(const QString& formName, const QString& caption)
    {
        ListWindow& w = windows.window(formName);
        w.setCaption(caption);
        return w;
    }

    FakeScreen screen;
};

} // namespace cafe::admin::test
