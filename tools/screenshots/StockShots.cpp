/*
 * Pictures the stock item editor by itself, without a counter running behind it. A presenter gets
 * an action and sample values, is tied to a form and activated, and the form is shown on the
 * wanted tab. The two shots differ only in that tab.
 */
#include "tools/screenshots/DemoCafe.h"
#include "tools/screenshots/Shot.h"
#include "tools/screenshots/ShotSupport.h"

#include "common/Regional.h"

#include "admin/windows/frmNewStock.h"

#include <QTabWidget>

namespace cafe::screenshots {

namespace {

QWidget* stockEditor(int tab)
{
    auto* presenter = new admin::NewStock({shotPrompter(), shotPanel(), nullptr});
    presenter->setAction(QStringLiteral("EditStockItem"));
    auto* form = new admin::frmNewStock(*presenter);
    // The form becomes the presenter's Qt parent and deletes it on its own destruction.
    presenter->setParent(form);
    presenter->setField(QStringLiteral("txtStockName"), QStringLiteral("Cola"));
    presenter->setField(QStringLiteral("txtSinglePrice"), QStringLiteral("1,5"));
    presenter->setField(QStringLiteral("txtDescription"), QStringLiteral("0,33 l Dose"));
    presenter->setField(QStringLiteral("txtQuantity"), QStringLiteral("10"));
    presenter->setField(QStringLiteral("txtInputDate"),
        Regional::dateText(QDateTime(QDate::currentDate(), QTime(9, 15))));
    presenter->Form_Activate();
    // Shots count tabs from 1, QTabWidget from 0, so tab 2 selects index 1.
    form->findChild<QTabWidget*>(QStringLiteral("TabStrip"))->setCurrentIndex(tab - 1);
    form->show();
    return still(*form, form);
}

} // namespace

void addStockShots(QList<Shot>& shots)
{
    for (int tab = 1; tab <= 2; ++tab)
        shots.append({QStringLiteral("zorvane-newstock-tab%1").arg(tab), [tab](const DemoCafe&) { return stockEditor(tab); }});
}

} // namespace cafe::screenshots
