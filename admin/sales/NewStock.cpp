#include "admin/sales/NewStock.h"

#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/lists/RecordFields.h"
#include "common/Clock.h"
#include "common/ConversionError.h"
#include "common/Regional.h"
#include "platform/ObjectFactory.h"

#include <cmath>
#include <limits>

namespace cafe::admin {

namespace {

const QString tabStrip = QStringLiteral("TabStrip");

int quantity(const QString& text)
{
    const auto value = wholeNumber(text);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        throw ConversionError(text);
    return int(*value);
}

} // namespace

NewStock::NewStock(Services services, QObject* parent)
    : DialogPresenter(QStringLiteral("frmNewStock"), QStringLiteral("Wareninformation"), services, parent)
{
    for (const char* box : {"txtStockName", "txtSinglePrice", "txtDescription", "txtInputDate"})
        setField(QString::fromLatin1(box), QString());
    setField(QStringLiteral("txtQuantity"), QStringLiteral("0"));
    setField(tabStrip, 1);
    setControlVisible(QStringLiteral("frameWareHouse"), false);
}

QString NewStock::hintText()
{
    return QStringLiteral(
        "Sie bearbeiten jetzt eine Ware für Ihr Cafe. Klicken Sie auf Speichern wenn Sie damit fertig sind.");
}

void NewStock::onChange(const QString& control)
{
    if (control == tabStrip)
        TabStrip_Click();
}

void NewStock::TabStrip_Click()
{
    const bool stock = field(tabStrip).toInt() == 2;
    setControlVisible(QStringLiteral("frameItem"), !stock);
    setControlVisible(QStringLiteral("frameWareHouse"), stock);
    setFocusTo(stock ? QStringLiteral("txtQuantity") : QStringLiteral("txtStockName"));
}

void NewStock::cmdNow_Click()
{
    setField(QStringLiteral("txtInputDate"), Regional::dateAndTimeText(Clock::current().now()));
}

void NewStock::CmdSave_Click()
{
    const QString name = text(QStringLiteral("txtStockName"));
    const QString description = text(QStringLiteral("txtDescription"));
    const QString inputDate = text(QStringLiteral("txtInputDate"));
    const bool saved = attempt(Icon::Exclamation, [&] {
        const double singlePrice = typedAmount(QStringLiteral("txtSinglePrice"), QStringLiteral("Verkaufspreis"));
        const int count = quantity(text(QStringLiteral("txtQuantity")));
        const int level = ModGlobal::getLoggedInSecurityLevel();
        const QString path = ModGlobal::getDataBasePath();
        if (getAction() == QLatin1String("CreateStockItem")) {
            ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName())
                ->createStockItemAs(level, path, name, singlePrice, description, count, inputDate);
        } else if (getAction() == QLatin1String("EditStockItem")) {
            ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName())
                ->updateStockItemAs(level, path, ModGlobal::getCurrentStockID(), name, singlePrice, description,
                    count, inputDate);
        }
    });
    if (saved)
        unload(true);
}

} // namespace cafe::admin
