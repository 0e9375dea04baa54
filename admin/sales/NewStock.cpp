/*
 * Drives the dialog that creates a stock item or edits the current one, on two tab pages shown one
 * at a time. For an edit, setAction takes a snapshot of the boxes, so they have to be filled
 * before it is called. Saving then sends that snapshot, the edited fields and the difference
 * between the two quantities, not the new quantity itself. Both kinds of write go through the same
 * KeyedWrite, and the dialog unloads only when the attempt succeeded.
 */
#include "admin/sales/NewStock.h"

#include "admin/core/BackgroundCall.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/lists/RecordFields.h"
#include "common/Clock.h"
#include "common/ConversionError.h"
#include "common/Regional.h"
#include "common/TypedQuantity.h"
#include "platform/ObjectFactory.h"

#include <cmath>
#include <limits>

namespace cafe::admin {

namespace {

const QString tabStrip = QStringLiteral("TabStrip");

// Text that is no whole number, or one outside int, throws instead of being cut by the cast:
// 2147483648, one above the int maximum, ends in ConversionError.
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
    m_save.setFreeze([this](bool frozen) { freezeFields(frozen); });
    for (const char* box : {"txtStockName", "txtSinglePrice", "txtDescription", "txtInputDate"})
        setField(QString::fromLatin1(box), QString());
    // The quantity starts as "0" and not empty, so that an untouched box still reads as a number.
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
    // Tabs count from 1. Only 2 shows the warehouse page; any other value, also one that toInt
    // turns into 0, shows the item page, so exactly one frame is visible afterwards.
    const bool stock = field(tabStrip).toInt() == 2;
    setControlVisible(QStringLiteral("frameItem"), !stock);
    setControlVisible(QStringLiteral("frameWareHouse"), stock);
    setFocusTo(stock ? QStringLiteral("txtQuantity") : QStringLiteral("txtStockName"));
}

void NewStock::cmdNow_Click()
{
    setField(QStringLiteral("txtInputDate"), Regional::dateAndTimeText(Clock::current().now()));
}

void NewStock::setAction(const QString& action)
{
    DialogPresenter::setAction(action);
    // The editor of an item is filled before its mode is set: the form now shows the item as it was opened.
    if (action == QLatin1String("EditStockItem")) {
        // Either reading can throw, the second one after m_openedQuantity is already set. The
        // handler therefore resets both members, so that no half snapshot remains.
        try {
            m_openedQuantity = quantity(text(QStringLiteral("txtQuantity")));
            m_opened = fieldsOnForm();
        } catch (const std::exception&) {
            m_openedQuantity = 0;
            m_opened = StockFields{};
        }
    }
}

// The snapshot and the save both read the boxes through here, so a box left alone gives the same
// value in both and does not count as changed.
StockFields NewStock::fieldsOnForm() const
{
    // A price per piece may keep the four decimals its column holds.
    return StockFields{typedName(QStringLiteral("txtStockName"), QStringLiteral("Warenname")),
        typedAmount(QStringLiteral("txtSinglePrice"), QStringLiteral("Verkaufspreis"), TypedAmount::Sign::NotNegative,
            TypedAmount::priceDecimals),
        text(QStringLiteral("txtDescription")), text(QStringLiteral("txtInputDate"))};
}

void NewStock::CmdSave_Click()
{
    // All boxes are read before the engine is created, so input that is refused writes nothing.
    // typedDateText is called for its check alone: its result is dropped, and the date travels as
    // the text in edited.lastInput.
    const bool saved = attempt(Icon::Exclamation, [&] {
        // A date stored before days were checked stays as it is until the employee changes it.
        if (getAction() != QLatin1String("EditStockItem")
            || text(QStringLiteral("txtInputDate")) != m_opened.lastInput)
            typedDateText(QStringLiteral("txtInputDate"), QStringLiteral("Letzte Lieferung"));
        const StockFields edited = fieldsOnForm();
        // The range reaches as far below zero as above it, so a negative stock can be entered.
        const int count = typedQuantity(QStringLiteral("txtQuantity"), QStringLiteral("Menge"),
            -TypedQuantity::stockMaximum, TypedQuantity::stockMaximum);
        const int level = ModGlobal::getLoggedInSecurityLevel();
        const QString path = ModGlobal::getDataBasePath();
        TellsAfterCall tells(&m_s.prompter);
        BackgroundCall::run([&] {
            auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
            if (getAction() == QLatin1String("CreateStockItem")) {
                m_save.run(*engine, &tells, [&] {
                    engine->createStockItemAs(level, path, edited.stockName, edited.singlePrice, edited.description,
                        count, edited.lastInput, m_save.key());
                    return 0;
                });
            } else if (getAction() == QLatin1String("EditStockItem")) {
                // What the employee changed, onto what orders took meanwhile.
                const int stock = ModGlobal::getCurrentStockID();
                // A difference needs the key as much as a creation does: +5 applied twice would
                // add 10.
                m_save.run(*engine, &tells, [&] {
                    // Opened with 10 and saved with 15, the item gets +5. If orders took 3
                    // meanwhile, the stock goes from 7 to 12, whereas writing 15 would bring back
                    // the 3 already sold.
                    engine->changeStockItemAs(
                        level, path, stock, m_opened, edited, count - m_openedQuantity, m_save.key());
                    return stock;
                });
            }
        });
        tells.tellNow();
    });
    if (saved)
        unload(true);
}

} // namespace cafe::admin
