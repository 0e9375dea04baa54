#pragma once

#include "client/phone/PhoneHost.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace cafe::client {

class PhoneView;

// The own telephone's call: its price, the cost clock on the one-second tick, the pending cost for the minute
// booking, the end and the log. One call at a time.
class OwnPhoneCalls {
public:
    explicit OwnPhoneCalls(PhoneHost& host) : m_host(host) {}

    // The open phone window, or none.
    void setView(PhoneView* view) { m_view = view; }

    void resetTapiCall();
    // The number's price per minute, looked up beside the windows: `priced` gets whether it has one, unless the
    // call was reset meanwhile.
    void lookUpTapiCallPrice(const QString& number, std::function<void(bool)> priced);
    void startTapiCallClock();
    void tapiCallTick();
    void showTapiCallTimeAndCost();
    double getTapiCallPrice() const { return m_connected ? m_pricePerMinute : 0; }
    double peekTapiCallCost() const { return m_pendingCost; }
    double takeTapiCallCost();
    void putBackTapiCallCost(double cost) { m_pendingCost += cost; }
    bool getTapiBookCallsOnly() const { return m_bookCallsOnly; }
    void endTapiCall();
    void writeTapiCallLogEntry();
    void loadTapiCallTexts();
    void clearTapiCallAtLogin();

    bool callConnected() const { return m_connected; }
    bool outOfMoney() const { return m_outOfMoney; }
    double callCost() const { return m_callCost; }
    qint32 callSeconds() const { return m_seconds; }
    QString destination() const { return m_destination; }
    // Why the last lookup gave no price when it failed (its text for the customer); empty when the number has none.
    QString priceFailure() const { return m_priceFailure; }

private:
    bool priceFound(const QString& number, const PhonePrice& price);

    PhoneHost& m_host;
    quint64 m_lookup = 0; // the price lookup whose answer counts
    PhoneView* m_view = nullptr;
    QString m_calledNumber;
    double m_pricePerMinute = 0;
    double m_providerPricePerMinute = 0;
    QString m_destination;
    QString m_priceFailure;
    QDateTime m_callStart;
    double m_callCost = 0;
    double m_pendingCost = 0;
    qint32 m_seconds = 0;
    bool m_connected = false;
    bool m_outOfMoney = false;
    QString m_timeText, m_costText;
    bool m_bookCallsOnly = false;
};

// The telephone module under its established name.
using modKolmPhone = OwnPhoneCalls;

} // namespace cafe::client
