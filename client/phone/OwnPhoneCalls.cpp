/*
 * Keeps the state and cost of the own telephone's single call. A lookup stores the price,
 * startTapiCallClock begins the charge once the line is connected, each tick adds a second, and
 * endTapiCall logs the call. Two sums run side by side: the call's cost for the log, and the
 * pending cost, which outlives the call until the booking takes it or a log-in clears it.
 */
#include "client/phone/OwnPhoneCalls.h"

#include "client/core/ClientSettings.h"
#include "client/phone/PhoneSeams.h"
#include "common/Clock.h"

namespace cafe::client {

// Leaves m_pendingCost alone, because the last call's final seconds may still wait for booking.
// Raising m_lookup makes the answer to an earlier lookup void.
void OwnPhoneCalls::resetTapiCall()
{
    ++m_lookup;
    m_calledNumber.clear();
    m_pricePerMinute = 0;
    m_providerPricePerMinute = 0;
    m_destination.clear();
    m_priceFailure.clear();
    m_callStart = QDateTime();
    m_callCost = 0;
    m_seconds = 0;
    m_connected = false;
    m_outOfMoney = false;
}

void OwnPhoneCalls::lookUpTapiCallPrice(const QString& number, std::function<void(bool)> priced)
{
    // An answer to a call given up meanwhile (a new dial, a log-in) changes nothing.
    const quint64 lookup = ++m_lookup;
    m_host.lookUpPrice(number, [this, number, lookup, priced = std::move(priced)](const PhonePrice& price) {
        if (lookup == m_lookup)
            priced(priceFound(number, price));
    });
}

// A price of 0 means the number cannot be called: the result is false and the number is not
// stored. The failure text is stored either way, so the caller can tell a failed lookup from a
// number without a price.
bool OwnPhoneCalls::priceFound(const QString& number, const PhonePrice& price)
{
    m_priceFailure = price.failure;
    m_pricePerMinute = price.perMinute;
    m_providerPricePerMinute = price.providerPerMinute;
    m_destination = price.destination;
    if (price.perMinute == 0)
        return false;
    try {
        m_bookCallsOnly = m_host.session && m_host.session->getBookCallsOnly();
    } catch (...) {
    }
    m_calledNumber = number;
    if (m_view)
        m_view->setCaption(m_destination);
    return true;
}

void OwnPhoneCalls::startTapiCallClock()
{
    m_callStart = Clock::current().now();
    m_connected = true;
    m_host.showRemainingTime();
    const qint32 delay = getTelephonyServerDelaySetting();
    // Added, not assigned, since an earlier call's cost may still be pending, whereas the call's
    // own cost starts afresh. At 0.30 per minute and a delay of 10 seconds each gets 0.05.
    m_pendingCost += m_pricePerMinute / 60 * delay;
    m_callCost = m_pricePerMinute / 60 * delay;
}

void OwnPhoneCalls::tapiCallTick()
{
    if (m_outOfMoney)
        return;
    if (m_connected) {
        const double perSecond = m_pricePerMinute / 60;
        m_pendingCost += perSecond;
        m_callCost += perSecond;
        ++m_seconds;
        showTapiCallTimeAndCost();
    }
    if (!m_host.session)
        return;
    const double remaining = m_host.session->state().getAccountBalance() - m_pendingCost;
    m_host.showAmount(remaining);
    if (remaining <= 0) {
        // Set before the logout so that later ticks return at once and do not ask for it again.
        m_outOfMoney = true;
        m_host.session->state().setAccountBalance(0);
        PhoneHost& host = m_host;
        // The logout closes the phone window, which hangs up and logs a connected call.
        if (!host.session->doLogout([&host] { host.message(QStringLiteral("MSG_USER_LOGOUT_NO_MORE_MONEY")); }))
            host.message(QStringLiteral("MSG_USER_LOGOUT_NO_MORE_MONEY"));
    }
}

void OwnPhoneCalls::showTapiCallTimeAndCost()
{
    if (!m_view)
        return;
    m_view->setCallTime(PhoneHost::callTimeLabel(m_timeText, m_seconds));
    // Counts the connected seconds alone: 20 seconds at 0.30 per minute show 0.10, while
    // m_callCost also holds the server's delay.
    m_view->setCallCost(PhoneHost::callCostLabel(m_costText, m_pricePerMinute / 60 * m_seconds));
}

double OwnPhoneCalls::takeTapiCallCost()
{
    const double cost = m_pendingCost;
    m_pendingCost = 0;
    return cost;
}

// The log entry needs the number, price and seconds, so it is written before they are cleared. A
// second call logs nothing, because m_connected is already false.
void OwnPhoneCalls::endTapiCall()
{
    if (m_connected)
        writeTapiCallLogEntry();
    m_connected = false;
    m_calledNumber.clear();
    m_pricePerMinute = 0;
    m_seconds = 0;
    if (m_view) {
        m_view->setCallCost(QString());
        m_view->setCallTime(QString());
    }
    m_host.showRemainingTime();
}

void OwnPhoneCalls::writeTapiCallLogEntry()
{
    CallLogEntry e = m_host.logEntry(CallLogEntry::Mode::Own);
    e.phoneLine = QStringLiteral("Zorvane");
    e.calledNumber = m_calledNumber;
    e.start = m_callStart;
    e.seconds = m_seconds;
    e.pricePerMinute = m_pricePerMinute;
    e.providerPricePerMinute = m_providerPricePerMinute;
    e.booked = m_callCost;
    m_host.writeCallLog(e);
}

void OwnPhoneCalls::loadTapiCallTexts()
{
    if (m_host.session)
        PhoneHost::readCallTexts(m_host.session->state().getLanguageTable(), m_timeText, m_costText);
}

// Also drops the pending cost, which resetTapiCall keeps, so that one customer's seconds are not
// charged to the next.
void OwnPhoneCalls::clearTapiCallAtLogin()
{
    ++m_lookup;
    m_calledNumber.clear();
    m_pricePerMinute = 0;
    m_providerPricePerMinute = 0;
    m_callStart = QDateTime();
    m_callCost = 0;
    m_pendingCost = 0;
    m_seconds = 0;
    m_connected = false;
    // A logout for lack of money must not leave the next session's balance check standing still.
    m_outOfMoney = false;
}

} // namespace cafe::client
