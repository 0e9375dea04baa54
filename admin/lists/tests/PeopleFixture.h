/*
 * Gives list tests for people a window with its caption and context set, and reads its rows,
 * titles and widths back as plain lists that compare in one step.
 */
#pragma once

#include "admin/lists/tests/RenderFixture.h"

namespace cafe::admin::test {

class PeopleFixture : public RenderFixture {
protected:
    // Caption and context get the same text; a test that needs them apart has to set one again
    // afterwards.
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
};

} // namespace cafe::admin::test
