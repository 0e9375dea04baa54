/*
 * Plays a telephony provider from public settings: a test or an INI file supplies devices and
 * results, and the operations answer from them without a real line. The usual path is initialize,
 * open, makeCall, drop, deallocateCall, close and shutdown, where the handles given out by one
 * step are checked by the later ones. One application, one open line and one call handle are held
 * at a time. Answers that come later go through post, which queues them on the event loop.
 */
#include "platform/telephony/SimulatedLineProvider.h"

#include "common/Clock.h"

#include <QFileInfo>
#include <QSettings>

namespace cafe {

using namespace tapi;

namespace {

// Size of the fixed part of the capability structure; the texts follow it.
constexpr quint32 FixedPart = 236;

// Appends the text and a NUL to the buffer and notes where it starts. The NUL is always stored,
// but is part of the size only with nulCounted: "ABC" as the first text gets offset 236 and size
// 3, or 4 when counted, and the next text starts at 240. An empty text takes no room unless its
// NUL is counted; then its size is 1.
void putText(LineDevCaps& caps, const QByteArray& text, bool nulCounted, quint32& size, quint32& offset)
{
    if (text.isEmpty() && !nulCounted) {
        size = 0;
        offset = 0;
        return;
    }
    offset = static_cast<quint32>(caps.buffer.size());
    caps.buffer.append(text);
    caps.buffer.append('\0');
    size = static_cast<quint32>(text.size()) + (nulCounted ? 1 : 0);
}

quint32 versionOf(const QVariant& value, quint32 fallback)
{
    if (!value.isValid())
        return fallback;
    bool ok = false;
    // Base 0 lets the prefix decide, so "0x00020002" and the decimal "131074" give the same
    // version. Text that is no number yields the fallback.
    const quint32 version = value.toString().toUInt(&ok, 0);
    return ok ? version : fallback;
}

} // namespace

SimulatedLineProvider::SimulatedLineProvider(QObject* parent)
    : LineProvider(parent)
{
}

// Defined here because the header only forward-declares Timer, and the unique_ptr needs the
// complete type to delete it.
SimulatedLineProvider::~SimulatedLineProvider() = default;

bool SimulatedLineProvider::loadScript(const QString& file, QString* error)
{
    // Checked first because QSettings reports no error for a missing file; it would just look
    // empty.
    if (!QFileInfo(file).isFile()) {
        if (error)
            *error = QStringLiteral("%1: no such file").arg(file);
        return false;
    }
    QSettings script(file, QSettings::IniFormat);
    if (script.status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("%1 cannot be read").arg(file);
        return false;
    }
    // The present values serve as defaults, so a key the file leaves out changes nothing.
    highestVersion = versionOf(script.value(QStringLiteral("Provider/HighestVersion")), highestVersion);
    autoAnswer = script.value(QStringLiteral("Provider/AutoAnswer"), autoAnswer).toBool();
    {
        bool ok = false;
        const int wait = script.value(QStringLiteral("Provider/AnswerAfterMs"), answerAfterMs).toInt(&ok);
        if (ok && wait >= 0)
            answerAfterMs = wait;
    }
    devices.clear();
    for (const QString& group : script.childGroups()) {
        if (!group.startsWith(QLatin1String("Line"), Qt::CaseInsensitive))
            continue;
        script.beginGroup(group);
        Device device;
        device.name = script.value(QStringLiteral("Name")).toString().toLatin1();
        device.nameNulCounted = script.value(QStringLiteral("NameNulCounted"), false).toBool();
        device.providerInfo = script.value(QStringLiteral("ProviderInfo")).toString().toLatin1();
        device.switchInfo = script.value(QStringLiteral("SwitchInfo")).toString().toLatin1();
        device.lowVersion = versionOf(script.value(QStringLiteral("LowVersion")), device.lowVersion);
        device.highVersion = versionOf(script.value(QStringLiteral("HighVersion")), device.highVersion);
        // The device number is the position in this list, not the number in the group's name; the
        // permanent id is that position plus one, so device 0 has id 1.
        device.permanentLineID = static_cast<quint32>(devices.size() + 1);
        devices.append(device);
        script.endGroup();
    }
    return true;
}

bool SimulatedLineProvider::loadLineFile(const QString& file, QString* error)
{
    // Cleared before the file is looked at, so a missing or unreadable file leaves no lines from
    // an earlier load.
    devices.clear();
    autoAnswer = false;
    if (!QFileInfo::exists(file))
        return true;
    return loadScript(file, error);
}

void SimulatedLineProvider::post(quint32 message, quintptr p1, quintptr p2, quintptr p3)
{
    // Copied now, so that a message keeps the line it was posted for even if another is opened
    // before delivery. Queuing also lets makeCall and drop return their request id before the
    // reply to it arrives.
    const quintptr instance = m_instance;
    const quint32 device = m_openDevice;
    QMetaObject::invokeMethod(
        this, [=, this] { Q_EMIT lineMessage(instance, device, message, p1, p2, p3); }, Qt::QueuedConnection);
}

void SimulatedLineProvider::reply(quint32 requestId, qint32 result)
{
    // Going through quint32 prevents sign extension where quintptr has 64 bits: LINEERR_INUSE
    // arrives as 0x8000000E, not 0xFFFFFFFF8000000E.
    post(LINE_REPLY, requestId, static_cast<quintptr>(static_cast<quint32>(result)), 0);
}

void SimulatedLineProvider::callState(quint32 state)
{
    post(LINE_CALLSTATE, state, 0, 0);
}

qint32 SimulatedLineProvider::initialize(const QString&, quint32* apiVersion, quint32* numDevices, LineAppHandle* app)
{
    log.append(QStringLiteral("initialize"));
    if (initializeResult != 0)
        return initializeResult;
    if (*apiVersion < lowestVersion || *apiVersion > highestAccepted)
        return LINEERR_INCOMPATIBLEAPIVERSION;
    *apiVersion = highestVersion;
    *numDevices = static_cast<quint32>(devices.size());
    // Application, line and call handles share one counter and so never coincide in a normal run:
    // the first three are 0x100, 0x101 and 0x102. Zero stands for "none".
    m_app = m_nextHandle++;
    *app = m_app;
    return 0;
}

qint32 SimulatedLineProvider::shutdown(LineAppHandle app)
{
    log.append(QStringLiteral("shutdown"));
    if (app == 0 || app != m_app)
        return LINEERR_INVALAPPHANDLE;
    // Shutting down also ends an open line and its call, so a pending connection must not fire
    // afterwards.
    m_answer.reset();
    m_app = 0;
    m_openLine = 0;
    m_call = 0;
    return 0;
}

qint32 SimulatedLineProvider::negotiateApiVersion(LineAppHandle app, quint32 device, quint32 low, quint32 high,
                                                  quint32* version, LineExtensionId* extension)
{
    if (const qint32 refused = checkAppAndDevice(app, device))
        return refused;
    const Device& d = devices.at(device);
    // Picks the top of the overlap of both ranges. A caller's 0x00010003 to 0x00030000 against a
    // device's 0x00010004 to 0x00020002 gives 0x00020002; a caller starting at 0x00020003 finds no
    // overlap and is refused.
    const quint32 top = std::min(high, d.highVersion);
    if (top < std::max(low, d.lowVersion))
        return LINEERR_INCOMPATIBLEAPIVERSION;
    *version = top;
    *extension = d.extension;
    return 0;
}

qint32 SimulatedLineProvider::getDevCaps(LineAppHandle app, quint32 device, quint32 version, LineDevCaps* caps)
{
    if (const qint32 refused = checkAppAndDevice(app, device))
        return refused;
    const Device& d = devices.at(device);
    if (version == 0 || version < d.lowVersion || version > d.highVersion)
        return LINEERR_INCOMPATIBLEAPIVERSION;
    caps->buffer = QByteArray(FixedPart, '\0');
    putText(*caps, d.providerInfo, false, caps->providerInfoSize, caps->providerInfoOffset);
    putText(*caps, d.switchInfo, false, caps->switchInfoSize, caps->switchInfoOffset);
    putText(*caps, d.name, d.nameNulCounted, caps->lineNameSize, caps->lineNameOffset);
    // totalSize is the caller's input: the room it has. The check needs the finished buffer, so on
    // this error the buffer, text sizes and offsets are already filled in, while the fields below
    // are untouched.
    if (caps->totalSize < static_cast<quint32>(caps->buffer.size()))
        return qint32(0x8000004Du); // structure too small
    caps->permanentLineID = d.permanentLineID;
    caps->stringFormat = 1; // ASCII
    caps->numAddresses = d.numAddresses;
    caps->maxRate = d.maxRate;
    caps->bearerModes = d.bearerModes;
    caps->addressModes = 1;
    caps->mediaModes = d.mediaModes;
    caps->generateToneMaxNumFreq = 0;
    caps->generateToneModes = 0;
    caps->numTerminals = 0;
    return 0;
}

qint32 SimulatedLineProvider::open(LineAppHandle app, quint32 device, LineHandle* line, quint32 version,
                                   quintptr callbackInstance, quint32, quint32)
{
    log.append(QStringLiteral("open %1").arg(device));
    if (const qint32 refused = checkAppAndDevice(app, device))
        return refused;
    if (version == 0)
        return LINEERR_INCOMPATIBLEAPIVERSION;
    if (openResult != 0)
        return openResult;
    // One line for the whole provider: a second open is refused even for another device. A
    // scripted openResult takes precedence over this.
    if (m_openLine != 0)
        return LINEERR_INUSE;
    m_openLine = m_nextHandle++;
    m_openDevice = device;
    m_instance = callbackInstance;
    *line = m_openLine;
    return 0;
}

qint32 SimulatedLineProvider::close(LineHandle line)
{
    log.append(QStringLiteral("close"));
    if (line == 0 || line != m_openLine)
        return LINEERR_INVALLINEHANDLE;
    m_answer.reset();
    m_openLine = 0;
    return 0;
}

qint32 SimulatedLineProvider::makeCall(LineHandle line, CallHandle* call, const std::optional<QByteArray>& destination)
{
    log.append(QStringLiteral("makeCall"));
    // Noted before the checks, so a test can see the destination of a refused call too.
    lastDestination = destination;
    if (line == 0 || line != m_openLine)
        return LINEERR_INVALLINEHANDLE;
    if (makeCallResult != 0)
        return makeCallResult;
    m_call = m_nextHandle++;
    *call = m_call;
    lastMakeCallRequest = m_nextRequest++;
    if (autoAnswer) {
        // The request succeeds at once, but the call connects separately: with answerAfterMs at
        // 500, the reply is queued now and the connected state 500 ms later on the clock.
        reply(lastMakeCallRequest, 0);
        if (answerAfterMs > 0)
            m_answer = Clock::current().once(std::chrono::milliseconds(answerAfterMs), [this] { answer(); });
        else
            callState(LINECALLSTATE_CONNECTED);
    }
    return static_cast<qint32>(lastMakeCallRequest);
}

qint32 SimulatedLineProvider::drop(CallHandle call)
{
    log.append(QStringLiteral("drop"));
    if (call == 0 || call != m_call)
        return LINEERR_INVALCALLHANDLE;
    // A scripted refusal leaves before the timer is touched, so the call goes on ringing and may
    // still connect.
    if (dropResult != 0)
        return dropResult;
    lastDropRequest = m_nextRequest++;
    // Dropped while it rings: the call never connects.
    m_answer.reset();
    // The handle stays valid after a drop; deallocateCall is what gives it up.
    if (autoAnswer) {
        reply(lastDropRequest, 0);
        callState(LINECALLSTATE_IDLE);
    }
    return static_cast<qint32>(lastDropRequest);
}

qint32 SimulatedLineProvider::deallocateCall(CallHandle call)
{
    log.append(QStringLiteral("deallocateCall"));
    if (call == 0 || call != m_call)
        return LINEERR_INVALCALLHANDLE;
    m_answer.reset();
    m_call = 0;
    return 0;
}

qint32 SimulatedLineProvider::checkAppAndDevice(LineAppHandle app, quint32 device) const
{
    // The test for zero is needed because m_app is itself 0 before initialize and after shutdown,
    // and a zero handle would then match.
    if (app != m_app || app == 0)
        return LINEERR_INVALAPPHANDLE;
    if (device >= static_cast<quint32>(devices.size()))
        return LINEERR_BADDEVICEID;
    return 0;
}

void SimulatedLineProvider::answer()
{
    m_answer.reset();
    if (m_call != 0 && m_openLine != 0)
        callState(LINECALLSTATE_CONNECTED);
}

qint32 SimulatedLineProvider::configDialog(quint32 device, quintptr, const std::optional<QString>&)
{
    log.append(QStringLiteral("configDialog"));
    // No application handle is passed in, so only the device is checked and this works even before
    // initialize.
    if (device >= static_cast<quint32>(devices.size()))
        return LINEERR_BADDEVICEID;
    return dialogResult;
}

qint32 SimulatedLineProvider::translateDialog(LineAppHandle app, quint32 device, quint32, quintptr,
                                              const std::optional<QString>&)
{
    log.append(QStringLiteral("translateDialog"));
    if (const qint32 refused = checkAppAndDevice(app, device))
        return refused;
    return dialogResult;
}

qint32 SimulatedLineProvider::getIcon(quint32 device, QImage* icon)
{
    if (device >= static_cast<quint32>(devices.size()))
        return LINEERR_BADDEVICEID;
    if (!devices.at(device).hasIcon)
        return LINEERR_OPERATIONUNAVAIL;
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor(40, 110, 60));
    *icon = image;
    return 0;
}

} // namespace cafe
