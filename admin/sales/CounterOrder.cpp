#include "admin/sales/CounterOrder.h"

#include "admin/core/GridSelection.h"
#include "admin/core/ListModel.h"
#include "admin/core/BackgroundCall.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/lists/OrdersOnDesk.h"
#include "admin/sales/OrderPayment.h"
#include "common/ConversionError.h"
#include "common/CurrencySplit.h"
#include "common/Regional.h"
#include "common/TypedQuantity.h"
#include "platform/ObjectFactory.h"
#include "platform/SecurityInterface.h"
#include "platform/FailureMessage.h"

#include <cmath>
#include <memory>
#include <stdexcept>

namespace cafe::admin {

namespace {

const QString searchBox = QStringLiteral("txtStockItemName");
const QString quantityBox = QStringLiteral("txtQuantity");

double numberOrThrow(const QString& text)
{
    bool ok = false;
    const double value = Regional::parseNumber(text, &ok);
    if (!ok)
        throw ConversionError(text);
    return value;
}

} // namespace

namespace {

// The keypad's plus and minus land in the box beside the number; the quantity is the number without them.
QString withoutSign(const QString& text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')))
        t.remove(0, 1);
    else if (t.endsWith(QLatin1Char('+')) || t.endsWith(QLatin1Char('-')))
        t.chop(1);
    return t.trimmed();
}

const QString quantityLabel = QStringLiteral("Menge");

} // namespace

std::optional<double> quantityOf(const QString& text)
{
    const QString t = withoutSign(text);
    bool ok = false;
    const double value = Regional::parseNumber(t.trimmed(), &ok);
    if (!ok || t.trimmed().isEmpty())
        return std::nullopt;
    return value;
}

CounterOrder::CounterOrder(Services services, modOperations& operations, OrdersOnDesk& window, QObject* parent)
    : DialogPresenter(QStringLiteral("frmOrdersOnDesk"), QStringLiteral("Bestellung annehemen"), services, parent),
      m_operations(operations),
      m_window(window)
{
    // The order's lines are its values too: neither added to nor taken from while its outcome is unknown.
    m_write.setFreeze([this](bool frozen) {
        freezeFields(frozen);
        setControlEnabled(QStringLiteral("cmdAdd"), !frozen);
        setControlEnabled(QStringLiteral("CmdDelete"), !frozen);
    });
    setField(searchBox, QString());
    setField(quantityBox, QStringLiteral("1"));
    setField(QStringLiteral("lblTotalCost"), QString());
    m_window.ListOrder().clear();
    // A row highlighted in the goods, by a click or the arrows, is the goods chosen, as one the search found.
    connect(&m_window.List(), &ListModel::selectionChanged, this, [this] {
        const int row = m_window.List().currentRow();
        if (row >= 0 && row < m_window.List().writtenRows() && row + 1 != m_chosen)
            choose(row + 1);
    });
}

QString CounterOrder::hintText()
{
    return QStringLiteral("Sie nehmen jetzt eine Bestellung an. Wählen Sie die Waren aus der Liste und klicken Sie "
                          "anschliessend auf OK. Bitte beachten Sie dass Ihr Lagerstand von Zorvane nur korrekt "
                          "gehalten werden kann, wenn Sie jede Bestellung verbuchen!");
}

void CounterOrder::Form_Activate()
{
    showHint(hintText());
}

void CounterOrder::onChange(const QString& control)
{
    // A quantity that is no number stays as typed: adding the line refuses it at its box rather than taking 1.
    if (control == searchBox)
        search();
}

void CounterOrder::search()
{
    const QString typed = text(searchBox);
    const int length = int(typed.size());
    const ListModel& goods = m_window.List();
    // The first name that begins with the text; an empty text matches none.
    for (int row = 0; length > 0 && row < goods.writtenRows(); ++row) {
        const QString name = goods.cell(row, 1).text;
        if (name.startsWith(typed, Qt::CaseInsensitive)) {
            m_chosen = row + 1;
            setField(searchBox, name);
            m_window.List().setCurrentRow(m_chosen - 1);
            break;
        }
    }
    // The completed part is highlighted, so the next character typed replaces it.
    Q_EMIT textSelected(searchBox, length, std::max(0, int(text(searchBox).size()) - length));
}

void CounterOrder::choose(int row)
{
    setField(searchBox, m_window.List().cell(row - 1, 1).text);
    // This row, also where the search found an earlier one of the same name.
    m_chosen = row;
    m_window.List().setCurrentRow(row - 1);
}

void CounterOrder::txtStockItemName_KeyDown(int keyCode, int selStart)
{
    switch (keyCode) {
    case 8:
    case 46:
        // With the completion highlighted the key then removes it, so one typed character goes.
        if (selStart >= 1)
            setField(searchBox, text(searchBox).left(selStart - 1));
        break;
    case 40:
        if (m_chosen < m_window.List().writtenRows())
            choose(m_chosen + 1);
        break;
    case 38:
        if (m_chosen > 1)
            choose(m_chosen - 1);
        break;
    default:
        break;
    }
}

void CounterOrder::txtStockItemName_KeyPress(int keyAscii)
{
    if (keyAscii == 13)
        setFocusTo(quantityBox);
}

void CounterOrder::txtQuantity_KeyPress(int keyAscii)
{
    if (keyAscii == 13)
        cmdAdd_Click();
}

void CounterOrder::txtQuantity_KeyUp(int keyCode)
{
    // The keypad's plus and minus step the quantity; the sign they left in the box goes. A minus typed otherwise
    // stays, so that "-1" is refused when the line is added rather than read as 1. Only a whole number is written
    // back: "2," on its way to "2,5" stays as typed, so that the fraction is refused rather than read as 25.
    const bool step = keyCode == 107 || keyCode == 109;
    const std::optional<int> typed = TypedQuantity::read(
        QString(), step ? withoutSign(text(quantityBox)) : text(quantityBox), 0, TypedQuantity::lineMaximum);
    if (!typed)
        return;
    qint64 quantity = *typed;
    if (keyCode == 109 && quantity > 1)
        --quantity;
    else if (keyCode == 107)
        ++quantity;
    setField(quantityBox, Regional::integerText(quantity));
}

void CounterOrder::List_DblClick(int row)
{
    if (row < 0 || row >= m_window.List().writtenRows())
        return;
    setField(searchBox, m_window.List().cell(row, 1).text);
    setFocusTo(quantityBox);
}

void CounterOrder::cmdAdd_Click()
{
    if (fieldsFrozen())
        return;
    if (m_chosen == 0) {
        tell(noEntrySelectedText(), Icon::Exclamation);
        return;
    }
    const ListModel& goods = m_window.List();
    const int row = m_chosen - 1;
    Line line{goods.cell(row, 0).text, goods.cell(row, 1).text, goods.cell(row, 2).text, text(quantityBox), {}};
    // A line of more pieces than a cafe sells, or of a fraction, is refused at the box before it is listed.
    const bool counted = attempt(Icon::Exclamation, [&] {
        const int quantity = typedQuantity(quantityBox, quantityLabel, 1, TypedQuantity::lineMaximum);
        line.quantity = Regional::integerText(quantity);
        const double total = Regional::roundHalfEven(quantity * currencyAmountOf(line.price), 2);
        if (!TypedAmount::withinMaximum(total + linesTotal()))
            throw ToldFailure(TypedAmount::tooLargeText());
    });
    if (!counted)
        return;
    try {
        const std::optional<double> quantity = quantityOf(line.quantity);
        if (!quantity)
            throw ConversionError(line.quantity);
        line.total = Regional::numberText(Regional::roundHalfEven(*quantity * currencyAmountOf(line.price), 2));
    } catch (const std::exception&) {
        // As far as it got: the line without its total.
        m_lines.append(line);
        showLines();
        return;
    }
    m_lines.append(line);
    showLines();
    m_chosen = 0;
    m_window.List().setCurrentRow(-1);
    renderTotalCost();
    setField(searchBox, QString());
    setField(quantityBox, QStringLiteral("1"));
    setFocusTo(searchBox);
}

void CounterOrder::CmdDelete_Click()
{
    if (fieldsFrozen())
        return;
    const QList<int> selected = m_window.ListOrder().selectedRows();
    if (selected.isEmpty() || selected.first() >= m_lines.size())
        return;
    m_lines.removeAt(selected.first());
    showLines();
    renderTotalCost();
}

void CounterOrder::showLines()
{
    ListModel& list = m_window.ListOrder();
    auto lines = std::make_shared<const QList<Line>>(m_lines);
    list.setSource([lines](int row, int column) {
        const Line& l = lines->at(row);
        const QString texts[] = {l.id, l.name, l.price, l.quantity, l.total};
        return Cell{column >= 0 && column < 5 ? texts[column] : QString()};
    });
    list.setWrittenRows(int(lines->size()));
}

double CounterOrder::linesTotal() const
{
    double sum = 0;
    for (const Line& line : m_lines)
        sum += numberOrThrow(line.total);
    return sum;
}

void CounterOrder::renderTotalCost()
{
    try {
        setField(QStringLiteral("lblTotalCost"), QStringLiteral("Gesamt: ") + Regional::currencyText(linesTotal()));
    } catch (const std::exception&) {
    }
}

bool CounterOrder::placeOrder(double total)
{
    return attempt(Icon::Critical, [&] {
        ModGlobal::resetCurrentUserID();
        ModGlobal::resetCurrentComputerID();
        ModGlobal::resetCurrentPaymentFormID();
        ModGlobal::resetCurrentOrderID();
        ModGlobal::resetCurrentOrderDetailID();
        ModGlobal::resetCurrentAccountID();
        QList<OrderLine> lines;
        for (const Line& line : m_lines)
            lines.append(OrderLine{int(numberOrThrow(line.id)),
                int(Regional::roundHalfEven(numberOrThrow(line.quantity), 0)), numberOrThrow(line.total)});
        // The order, its lines and their stock are stored together or not at all, so OK can simply be pressed again.
        TellsAfterCall tells(&m_s.prompter);
        const int level = ModGlobal::getLoggedInSecurityLevel();
        const QString path = ModGlobal::getDataBasePath();
        const int employee = ModGlobal::getLoggedInEmployeeID();
        int order = 0;
        BackgroundCall::run([&] {
            auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
            order = m_write.run(*engine, &tells, [&] {
                return engine->createCounterOrderAs(level, path, employee, total, lines, m_write.key());
            });
        });
        tells.tellNow();
        m_orderId = order;
        ModGlobal::setCurrentOrderID(m_orderId);
    });
}

void CounterOrder::cmdOK_Click()
{
    double total = 0;
    if (!attempt(Icon::Critical, [&] { total = linesTotal(); }))
        return;
    if (total == 0)
        return;
    if (!placeOrder(total))
        return;
    bool pay = true;
    if (effectiveSecurityLevel(ModGlobal::getLoggedInSecurityLevel()) == 0)
        pay = m_s.prompter.ask(Question{Icon::Information, QStringLiteral("Zorvane"), payOrderQuestionText(),
                  Buttons::YesNo, 0})
            == Answer::Yes;
    if (pay)
        payOrder(m_operations, QStringLiteral("PayOrderOnDesk"), m_orderId, total);
    unload(true);
}

} // namespace cafe::admin
