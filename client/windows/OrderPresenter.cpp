#include "client/windows/OrderPresenter.h"

#include "client/windows/Guarded.h"
#include "common/RecordString.h"
#include "common/Regional.h"
#include "common/TypedQuantity.h"
#include "platform/EngineError.h"

#include <QPointer>
#include <QUuid>

#include <cmath>

namespace cafe::client {

namespace {

// Both engines let a workstation place orders only for the customer whose session on it is open in the database;
// this refusal means that session was ended (at the counter, or by a close of what the computer left open).
constexpr int operationDenied = 70;

QString storeFailureText(ClientSession& session, const std::exception& error)
{
    const auto* engineError = dynamic_cast<const EngineError*>(&error);
    if (engineError && engineError->number() == operationDenied)
        return session.builtInText(QStringLiteral("MSG_ORDER_NO_SESSION"));
    return session.engine().failureText(error);
}

} // namespace

QStringList OrderPresenter::Line::cells() const
{
    return {QString::number(stockId), name, Regional::currencyText(singlePrice), QString::number(quantity),
        Regional::currencyText(total)};
}

OrderPresenter::OrderPresenter(ClientSession& session, ClientScreens& screens, QObject* parent)
    : QObject(parent), m_session(session), m_screens(screens), m_key(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

QStringList OrderPresenter::headers()
{
    return {QStringLiteral("ID"), QStringLiteral("Item Name"), QStringLiteral("Single Price"),
        QStringLiteral("Quantity"), QStringLiteral("Total Price")};
}

void OrderPresenter::load()
{
    auto records = std::make_shared<QStringList>();
    QPointer<OrderPresenter> self(this);
    ClientSession* session = &m_session;
    ClientScreens* screens = &m_screens;
    m_session.engineCall([records](WorkstationDataAccess& engine, const QString& db) {
        *records = engine.getStocks(db, 0);
    }, [self, records, session, screens](std::exception_ptr failure) {
        if (!self)
            return;
        if (failure) {
            // An empty list would read as a cafe that sells nothing: the customer learns that it could not be read.
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                const QString shown =
                    session->engine().failureText(e, session->builtInText(QStringLiteral("MSG_ITEMS_UNREAD")));
                passOver([&] { screens->showError(ErrorRequest{shown, false, false, false}, [] {}); });
            } catch (...) {
            }
            Q_EMIT self->itemsUnread();
            return;
        }
        self->loadItems(*records);
        Q_EMIT self->itemsChanged();
    });
}

void OrderPresenter::loadItems(const QStringList& records)
{
    for (const QString& record : records) {
        passOver([&] {
            const QStringList f = RecordString::split(record);
            if (f.size() < 3)
                return;
            bool idOk = false;
            bool priceOk = false;
            const double id = Regional::parseNumber(f.at(0).trimmed(), &idOk);
            const double price = Regional::parseNumber(f.at(2).trimmed(), &priceOk);
            if (!idOk || !priceOk)
                return;
            m_items.push_back(StockItem{Regional::integerText(qint64(Regional::roundHalfEven(id, 0))), f.at(1),
                Regional::numberText(price)});
        });
    }
}

std::optional<int> OrderPresenter::quickFind(const QString& text) const
{
    const QString wanted = text.toUpper();
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].name.toUpper().contains(wanted))
            return int(i);
    return std::nullopt;
}

QString OrderPresenter::checkedQuantity(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 1 || value > TypedQuantity::lineMaximum)
        return QStringLiteral("1");
    return text;
}

QString OrderPresenter::plus(const QString& quantity)
{
    const qint64 value = checkedQuantity(quantity).trimmed().toLongLong();
    return checkedQuantity(QString::number(value + 1));
}

QString OrderPresenter::minus(const QString& quantity)
{
    const qint64 value = checkedQuantity(quantity).trimmed().toLongLong();
    return value - 1 >= 1 ? QString::number(value - 1) : QString::number(value);
}

void OrderPresenter::add(int index, const QString& quantity)
{
    if (index < 0 || index >= int(m_items.size()) || m_sent)
        return;
    const StockItem& item = m_items[size_t(index)];
    Line line;
    line.stockId = item.id.toInt();
    line.name = item.name;
    line.singlePrice = Regional::parseNumber(item.price);
    line.quantity = checkedQuantity(quantity).trimmed().toInt();
    line.total = line.quantity * line.singlePrice;
    m_lines.push_back(line);
    Q_EMIT linesChanged();
}

void OrderPresenter::removeLine(int index)
{
    if (index < 0 || index >= int(m_lines.size()))
        return;
    // An order sent may be stored: OK again sends these very lines under the same key.
    if (m_sent)
        return;
    m_lines.erase(m_lines.begin() + index);
    Q_EMIT linesChanged();
}

double OrderPresenter::sum() const
{
    double total = 0;
    for (const Line& line : m_lines)
        total += line.total;
    return total;
}

void OrderPresenter::ok()
{
    // OK again while the order is on its way sends nothing: its answer decides.
    if (m_lines.empty() || m_storing)
        return;
    m_confirm.ask(m_screens,
        MessageRequest{QString::fromLatin1(confirmKey), true, true, QStringLiteral("cmdCancel")}, [this] { store(); });
}

void OrderPresenter::store()
{
    const double total = sum();
    if (total == 0)
        return;
    // Only the customer of an open session orders: a window left over its end stores nothing and goes.
    if (!m_session.isSessionRunning()) {
        Q_EMIT done();
        return;
    }
    SessionState& state = m_session.state();
    QList<OrderLine> lines;
    for (const Line& line : m_lines)
        lines.append(OrderLine{line.stockId, line.quantity, line.total});
    m_sent = true;
    m_storing = true;
    passOver([&] { m_screens.setPointerBusy(true); });
    auto orderId = std::make_shared<qint32>(0);
    QPointer<OrderPresenter> self(this);
    ClientSession* session = &m_session;
    ClientScreens* screens = &m_screens;
    // One write under the window's key: a first try stored though its answer was lost answers this order again.
    m_session.engineCall([orderId, lines, key = m_key, user = state.getUserID(), computer = state.getComputerID()](
                             WorkstationDataAccess& engine, const QString& db) {
        *orderId = engine.createWorkstationOrderAs(0, db, user, computer, lines, key);
    }, [self, orderId, session, screens](std::exception_ptr failure) {
        passOver([&] { screens->setPointerBusy(false); });
        if (self)
            self->m_storing = false;
        if (failure) {
            // Said also when the window was left meanwhile: the customer learns that his order is not stored.
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                passOver([&] {
                    screens->showError(ErrorRequest{storeFailureText(*session, e), false, false, false}, [] {});
                });
            } catch (...) {
            }
            return;
        }
        if (!self)
            return;
        self->m_orderId = *orderId;
        Q_EMIT self->done();
    });
}

} // namespace cafe::client
