#pragma once

#include "common/Clock.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <deque>
#include <memory>

namespace cafe::client {

class ClientSession;

// One finished call, as both telephones log it.
struct CallLogEntry {
    enum class Mode { Own, External };
    Mode mode = Mode::External;
    QString computerName, computerIP, userName, lastName, firstName;
    QString phoneLine;
    QString calledNumber;
    QDateTime start;
    qint32 seconds = 0;
    double pricePerMinute = 0;
    double providerPricePerMinute = 0;
    double booked = 0; // the call's whole cost, the server's seconds included
};

inline constexpr const char* ExternalCallLogHeader =
    "PCName;IPAddress;UserName;Lastname;Firstname;PhoneLine;Called Number;Start of call;End of call;Call length (s);"
    "Server Delay (s);Price per second; Cost of call; Account amount booked";
inline constexpr const char* OwnCallLogHeader =
    "PCName;IPAddress;UserName;Lastname;Firstname;PhoneLine;Called Number;Start of call;End of call;Call length (s);"
    "ServerDelay (s);Price per second; Cost of call; Account amount booked";

// The IPCallLogFile's path: the setting, or IPCalls.log in the client's data folder.
QString callLogFilePath();
// The line of the file (without its end), every field cleaned of ";" and line breaks.
QString callLogLine(const CallLogEntry& entry, qint32 serverDelay);
// Writes the file line when IPCallLog is set.
void writeCallLogLine(const CallLogEntry& entry);

// The finished calls' rows for the database, each under the key made when its call ended, written one after the
// other beside the windows. A row the database did not take is kept in memory and written again, each wait twice
// the one before, until it lands; the key makes a try whose answer was lost count once. A row the engine refuses
// (its text) would never land: it is dropped with its line on the error output.
class CallLogRows {
public:
    static constexpr std::chrono::milliseconds retryFirst{5000};
    static constexpr std::chrono::milliseconds retryLongest{60000};

    // The rows go through the session `session` points at when each is tried (none: they wait).
    explicit CallLogRows(ClientSession* const& session) : m_session(session) {}
    CallLogRows(const CallLogRows&) = delete;
    CallLogRows& operator=(const CallLogRows&) = delete;

    void write(const CallLogEntry& entry);
    // The rows not written yet, the one on its way included.
    std::size_t kept() const { return m_rows.size(); }
    // The first of them did not land and waits for its next try.
    bool retryDue() const { return m_waiting; }

private:
    struct Row {
        CallLogEntry entry;
        QString key;
        qint32 serverDelay = 0;
    };
    void send();

    ClientSession* const& m_session;
    std::deque<Row> m_rows;
    bool m_sending = false;
    bool m_waiting = false;
    std::unique_ptr<Timer> m_retry;
    std::unique_ptr<Timer> m_spent;
    std::chrono::milliseconds m_wait = retryFirst;
};

} // namespace cafe::client
