#pragma once

#include <QDateTime>
#include <QString>

namespace cafe::client {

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
// Writes the file line when IPCallLog is set, and always the engine's row; a failure of one loses only that one.
void writeCallLog(const CallLogEntry& entry);

} // namespace cafe::client
