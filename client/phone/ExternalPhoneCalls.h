#pragma once

#include "client/phone/PhoneHost.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace cafe {
class WindowRegistry;
}

namespace cafe::client {

class CallInfoView;

// The external internet-telephony program's calls: the events of its call file, one call window per call, the
// cost of every active call once a second, hang-up and close of the program through its window "HelloWorld".
class ExternalPhoneCalls {
public:
    struct Entry {
        QString calledNumber;
        double pricePerMinute = 0;
        double providerPricePerMinute = 0;
        QDateTime startOfCall;
        std::unique_ptr<CallInfoView> callWindow;
        double callCost = 0;
        double pendingCost = 0;
        qint32 elapsedSeconds = 0;
        bool active = false;
        QString phoneLine;
    };
    using CallWindowFactory = std::function<std::unique_ptr<CallInfoView>()>;

    ExternalPhoneCalls(PhoneHost& host, WindowRegistry& windows, CallWindowFactory callWindows);
    ~ExternalPhoneCalls();

    void processIpCallFile();
    void tickIpCalls();
    void closeIpPhoneProgram(bool ask);
    void hangUpIpPhoneProgram();
    void resetIpPhoneState();
    double takeIpCallCost();
    double getIpPendingCallCost() const;
    void putBackIpCallCost(double cost);
    double getIpCallPricePerMinute() const;
    bool getIpBookCallsOnly() const { return m_bookCallsOnly; }
    // The user window's test entry: one event into the call file, replacing it.
    void writeTestCallFile(const QString& number, const QString& line);

    void endIpCall(Entry& entry);
    void endAllIpCalls();
    void startIpCall(const QString& number, const QDateTime& start, double price, const QString& line, double provider);
    void updateCallInfoWindow(Entry& entry);
    const std::vector<std::unique_ptr<Entry>>& entries() const { return m_entries; }
    bool noMoreMoney() const { return m_noMoreMoney; }

    // The first value of the call file split into line, ignored time and number.
    struct Event {
        QString line, number;
    };
    static Event parseCallFileText(const QString& firstLine);

private:
    // A call the program began whose price is being looked up.
    struct Pricing {
        QString line, number;
        QDateTime start;
        bool ended = false; // the program ended it meanwhile
    };
    void lookUpPrice(const std::shared_ptr<Pricing>& pending);
    void deleteCallFile(const QString& path);

    PhoneHost& m_host;
    WindowRegistry& m_windows;
    CallWindowFactory m_callWindows;
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::vector<std::shared_ptr<Pricing>> m_pricing;
    quint64 m_generation = 0; // the session's phone state: a reset drops the answers still to come
    QString m_timeText, m_costText;
    bool m_bookCallsOnly = false;
    bool m_noMoreMoney = false;
    double m_returnedCost = 0; // a taken cost whose booking failed
};

inline constexpr const char* ExternalProgramWindow = "HelloWorld";

} // namespace cafe::client
