#pragma once

#include "client/phone/CallLog.h"
#include "client/session/ClientSession.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace cafe::client {

// A called number's price per minute, the provider's and the destination's name; all empty when it has none.
struct PhonePrice {
    double perMinute = 0;
    double providerPerMinute = 0;
    QString destination;
    QString failure; // the lookup failed: what the customer is told, never that the number has no price
};

// What both telephones use of the client: its windows, its session (attached once it exists) and the user
// window's balance label.
struct PhoneHost {
    ClientScreens* screens;
    ClientSession* session = nullptr;
    std::function<void(const QString&)> amountLabel; // lblAmountAmountRemaining
    CallLogRows callLog{session};

    // A message with the OK button only.
    void message(const QString& key);
    // A failure's text as it stands.
    void tellFailure(const QString& text);
    void showRemainingTime();
    void showAmount(double amount);
    // The mouse pointer: hourglass or normal.
    void setPointerBusy(bool busy);
    // The price list of telephone prefixes, read beside the windows; a failed read is told, never shown as an empty
    // list.
    void showPrefixList();
    // The number's price, looked up beside the windows; `priced` gets it on the window thread, empty when the number
    // has none or no session is attached, with its failure's text when the lookup failed.
    void lookUpPrice(const QString& number, std::function<void(const PhonePrice&)> priced);
    // A finished call: its file line at once, its database row beside the windows, kept until it lands.
    void writeCallLog(const CallLogEntry& entry);
    // The person and workstation fields of a log entry.
    CallLogEntry logEntry(CallLogEntry::Mode mode);
    // ID, ControlName and CaptionName joined by character 2: CALL_TIME and CALL_COST set the texts; a later entry
    // wins, a missing one keeps its text.
    static void readCallTexts(const QStringList& table, QString& timeText, QString& costText);
    // The time and cost labels: the text with "$" replaced, or the default lead and the value.
    static QString callTimeLabel(const QString& text, qint32 seconds);
    static QString callCostLabel(const QString& text, double cost);
};

} // namespace cafe::client
