#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include <optional>

namespace cafe {

// The line device interface of a telephony provider, shaped after TAPI's line functions so that the line
// class keeps its protocol: results are 0 or a negative LINEERR_* code, asynchronous operations return a
// positive request identifier and answer later with a LINE_REPLY message.
namespace tapi {
inline constexpr qint32 LINEERR_ALLOCATED = qint32(0x80000001u);
inline constexpr qint32 LINEERR_BADDEVICEID = qint32(0x80000002u);
inline constexpr qint32 LINEERR_CALLUNAVAIL = qint32(0x80000005u);
inline constexpr qint32 LINEERR_INCOMPATIBLEAPIVERSION = qint32(0x8000000Cu);
inline constexpr qint32 LINEERR_INUSE = qint32(0x8000000Eu);
inline constexpr qint32 LINEERR_INVALCALLHANDLE = qint32(0x80000017u);
inline constexpr qint32 LINEERR_INVALLINEHANDLE = qint32(0x8000002Bu);
inline constexpr qint32 LINEERR_INVALAPPHANDLE = qint32(0x80000013u);
inline constexpr qint32 LINEERR_NODEVICE = qint32(0x8000003Fu);
inline constexpr qint32 LINEERR_NODRIVER = qint32(0x80000040u);
inline constexpr qint32 LINEERR_OPERATIONFAILED = qint32(0x80000048u);
inline constexpr qint32 LINEERR_OPERATIONUNAVAIL = qint32(0x80000049u);
inline constexpr qint32 LINEERR_RESOURCEUNAVAIL = qint32(0x8000004Bu);

inline constexpr quint32 LINE_CALLSTATE = 2;
inline constexpr quint32 LINE_REPLY = 12;

inline constexpr quint32 LINECALLSTATE_IDLE = 0x1;
inline constexpr quint32 LINECALLSTATE_OFFERING = 0x2;
inline constexpr quint32 LINECALLSTATE_DIALTONE = 0x8;
inline constexpr quint32 LINECALLSTATE_DIALING = 0x10;
inline constexpr quint32 LINECALLSTATE_RINGBACK = 0x20;
inline constexpr quint32 LINECALLSTATE_BUSY = 0x40;
inline constexpr quint32 LINECALLSTATE_SPECIALINFO = 0x80;
inline constexpr quint32 LINECALLSTATE_CONNECTED = 0x100;
inline constexpr quint32 LINECALLSTATE_PROCEEDING = 0x200;
inline constexpr quint32 LINECALLSTATE_DISCONNECTED = 0x4000;

inline constexpr quint32 LINEBEARERMODE_VOICE = 0x1;
inline constexpr quint32 LINEMEDIAMODE_INTERACTIVEVOICE = 0x4;
inline constexpr quint32 LINECALLPRIVILEGE_NONE = 0x1;
} // namespace tapi

struct LineExtensionId {
    quint32 id[4] {0, 0, 0, 0};
};

// A line device's capabilities as a buffer with texts at offsets, so that a size that counts a terminating
// NUL reads as it stands.
struct LineDevCaps {
    quint32 totalSize = 0;
    QByteArray buffer;
    quint32 lineNameSize = 0, lineNameOffset = 0;
    quint32 providerInfoSize = 0, providerInfoOffset = 0;
    quint32 switchInfoSize = 0, switchInfoOffset = 0;
    quint32 permanentLineID = 0, stringFormat = 0, numAddresses = 0, maxRate = 0, bearerModes = 0,
            addressModes = 0, mediaModes = 0, generateToneMaxNumFreq = 0, generateToneModes = 0, numTerminals = 0;
};

using LineAppHandle = quint32;
using LineHandle = quint32;
using CallHandle = quint32;

class LineProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // apiVersion: on entry the highest version the caller accepts, on return the highest the provider supports.
    virtual qint32 initialize(const QString& appName, quint32* apiVersion, quint32* numDevices, LineAppHandle* app) = 0;
    virtual qint32 shutdown(LineAppHandle app) = 0;
    virtual qint32 negotiateApiVersion(LineAppHandle app, quint32 device, quint32 low, quint32 high,
                                       quint32* version, LineExtensionId* extension) = 0;
    virtual qint32 getDevCaps(LineAppHandle app, quint32 device, quint32 version, LineDevCaps* caps) = 0;
    // callbackInstance comes back with every message of the line; 0 means none.
    virtual qint32 open(LineAppHandle app, quint32 device, LineHandle* line, quint32 version,
                        quintptr callbackInstance, quint32 privileges, quint32 mediaModes) = 0;
    virtual qint32 close(LineHandle line) = 0;
    // No destination: the call is made without an address. A positive result is a request identifier.
    virtual qint32 makeCall(LineHandle line, CallHandle* call, const std::optional<QByteArray>& destination) = 0;
    virtual qint32 drop(CallHandle call) = 0;
    virtual qint32 deallocateCall(CallHandle call) = 0;
    virtual qint32 configDialog(quint32 device, quintptr owner, const std::optional<QString>& deviceClass) = 0;
    virtual qint32 translateDialog(LineAppHandle app, quint32 device, quint32 version, quintptr owner,
                                   const std::optional<QString>& address) = 0;
    virtual qint32 getIcon(quint32 device, QImage* icon) = 0;

Q_SIGNALS:
    // A line message, delivered through the event loop of the thread that owns the provider.
    void lineMessage(quintptr callbackInstance, quint32 device, quint32 message, quintptr p1, quintptr p2,
                     quintptr p3);
};

} // namespace cafe
