/*
 * Wraps one line of a telephony provider as a Qt object that places and drops calls. Create starts
 * the line application and negotiates a version for each device, setCurrentLineID picks one,
 * OpenLine opens it and MakeCallAsynch dials. Dialling and dropping only start a request; the
 * outcome comes back as a provider message, which passes through LineCallback and the instance map
 * to LineProcHandler and leaves as a signal. Failed provider calls store their code for LastError,
 * whereas refusals made by the object itself, such as opening a line twice, return false without
 * one.
 */
#include "client/core/CvbTAPILine.h"

#include "platform/EngineError.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>

namespace cafe::client {

using namespace tapi;

namespace {

constexpr quint32 DevCapsSize = 2301;

// Line objects by the instance number handed to the provider, so a message for a gone object is dropped.
QHash<quintptr, QPointer<CvbTAPILine>>& instances()
{
    static QHash<quintptr, QPointer<CvbTAPILine>> map;
    return map;
}

// Counting starts at 1 because LineCallback takes 0 to mean no object. Numbers are not handed out
// again, so a late message for a deleted line cannot land on a newer one.
quintptr nextInstance()
{
    static quintptr next = 0;
    return ++next;
}

// The position is the error code minus 0x80000001, so entries must keep their order, and a code
// without a text needs a nullptr to hold its place.
const char* const ErrorTexts[] = {
    "Allocated", "Bad Device ID", "Bearer Mode Unavail", nullptr, "Call UnAvail", "Completion Overrun",
    "Conference Full", "Dial Billing", "Dial Dialtone", "Dial Prompt", "Dial Quiet", "Incompatible API Version",
    "Incompatible Ext Version", "Ini File Corrupt", "In Use", "Invalid Address", "Invalid Address ID",
    "Invalid Address Mode", "Invalid Address State", "Invalid App Handle", "Invalid App Name", "Invalid Bearer Mode",
    "Invalid Call Completion Mode", "Invalid Call Handle", "Invalid Call Params", "Invalid Call Privilege",
    "Invalid Call Select", "Invalid Call State", "Invalid Call State List", "Invalid Card", "Invalid Completion ID",
    "Invalid Conf Call Handle", "Invalid Consult Call Handle", "Invalid Country Code", "Invalid Device Class",
    "Invalid Device Handle", nullptr, "Invalid Digit List", "Invalid Digit Mode", "Invalid Digits",
    "Invalid Ext Version", "Invalid Group ID", "Invalid Line Handle", "Invalid Line State", "Invalid Location",
    "Invalid Media List", "Invalid Media Mode", "Invalid Message ID", nullptr, "Invalid Param", "Invalid Park ID",
    "Invalid Park Mode", "Invalid Pointer", "Invalid Priv Select", "Invalid Rate", "Invalid Request Mode",
    "Invalid Terminal ID", "Invalid Terminal Mode", "Invalid Time Out", "Invalid Tone", "Invalid Tone List",
    "Invalid Tone Mode", "Invalid Transfer Mode", "Line Mapper Failed", "No Conference", "No Device", "No Driver",
    "No Memory", "No Request", "Not Owner", "Not Registered", "Operation Failed", "Operation Unavailable",
    "Rate Unavailable", "Resource Unavailable", "Request Overrun", "Structure Too Small", "Target Not found",
    "Target Self", "Uninitialized", "UserUser Info Too Big", "Re-init", "Address Blocked", "Billing Rejected",
    "Invalid Feature", "No Multiple Instance",
};
static_assert(sizeof(ErrorTexts) / sizeof(ErrorTexts[0]) == 0x56);

} // namespace

QString lineErrorText(qint32 code)
{
    const quint32 value = static_cast<quint32>(code);
    // Codes are compared as unsigned because they are negative as qint32. For example, 0x80000005
    // gives index 4, "Call UnAvail", while 0x80000004 finds a nullptr and falls through to
    // "Unknown Error".
    if (value >= 0x80000001u && value <= 0x80000056u) {
        if (const char* text = ErrorTexts[value - 0x80000001u])
            return QString::fromLatin1(text);
    }
    return QStringLiteral("Unknown Error");
}

void LineCallback(quint32 device, quint32 message, quintptr instance, quintptr p1, quintptr p2, quintptr p3)
{
    if (instance == 0)
        return;
    // Held for the call, so a handler that deletes the object does not pull it from under the dispatch.
    const QPointer<CvbTAPILine> line = instances().value(instance);
    if (line)
        line->LineProcHandler(device, message, p1, p2, p3);
}

// The provider is used again in the destructor, so it must outlive this object.
CvbTAPILine::CvbTAPILine(LineProvider& provider, QObject* parent)
    : QObject(parent)
    , m_provider(provider)
    , m_instance(nextInstance())
{
    instances().insert(m_instance, this);
    // Every line object hears the provider; each passes on only the messages of the line it opened.
    connect(&m_provider, &LineProvider::lineMessage, this,
            [this](quintptr instance, quint32 device, quint32 message, quintptr p1, quintptr p2, quintptr p3) {
                if (instance == 0 || instance == m_instance)
                    LineCallback(device, message, instance, p1, p2, p3);
            });
}

CvbTAPILine::~CvbTAPILine()
{
    // The map entry goes last, so the object can still be found by its number while release is
    // closing things.
    release();
    instances().remove(m_instance);
}

// Works from the inside out: the call, then the line it runs on, then the application that owns
// the line. Each handle is zeroed once given back, so calling this again does nothing.
void CvbTAPILine::release()
{
    if (m_call != 0) {
        m_provider.deallocateCall(m_call);
        m_call = 0;
    }
    if (m_line != 0)
        CloseLine();
    if (m_app != 0) {
        m_provider.shutdown(m_app);
        m_app = 0;
    }
}

bool CvbTAPILine::fail(qint32 code)
{
    m_lastError = code;
    return false;
}

// Reading the code also clears it: a second call returns 0 until something else fails. A later
// success does not clear it, so the code may stem from an earlier step.
qint32 CvbTAPILine::LastError()
{
    const qint32 code = m_lastError;
    m_lastError = 0;
    return code;
}

bool CvbTAPILine::Create()
{
    // A second Create starts afresh rather than leaving the first line application behind.
    release();
    m_numLines = 0;
    m_versions.clear();
    m_extensions.clear();
    m_highestNegotiated = 0;

    quint32 devices = 0;
    // Goes in as the highest version wanted and comes back as the provider's answer, which then
    // caps the negotiation for each device.
    quint32 version = m_hiApi;
    LineAppHandle app = 0;
    const qint32 result =
        m_provider.initialize(QCoreApplication::applicationName(), &version, &devices, &app);
    if (result != 0)
        return fail(result);
    m_app = app;
    m_hiApi = version;
    m_numLines = static_cast<qint32>(std::min<quint32>(devices, 0x7fffffff));
    // Having no lines is a failure without an error code. The application handle stays held until
    // release.
    if (m_numLines < 1)
        return false;
    m_versions.fill(0, m_numLines);
    m_extensions.fill(LineExtensionId(), m_numLines);
    for (qint32 i = 0; i < m_numLines; ++i) {
        quint32 negotiated = 0;
        LineExtensionId extension;
        if (m_provider.negotiateApiVersion(m_app, static_cast<quint32>(i), m_lowApi, m_hiApi, &negotiated,
                                           &extension)
            != 0) {
            // A device that refuses keeps its slot with version 0, so the list index remains the
            // device id. It does not make Create fail.
            m_versions[i] = 0;
            continue;
        }
        m_versions[i] = negotiated;
        m_extensions[i] = extension;
        m_highestNegotiated = std::max(m_highestNegotiated, negotiated);
    }
    readLineDevCaps();
    return true;
}

void CvbTAPILine::setCurrentLineID(qint32 lineId)
{
    // With two lines, ids 0 and 1 pass; before a successful Create there are no lines and every id
    // throws. A line already open stays on the device it was opened on.
    if (lineId < 0 || lineId > m_numLines - 1)
        throw EngineError(380, QStringLiteral("Invalid property value"));
    m_currentLineId = lineId;
    readLineDevCaps();
}

quint32 CvbTAPILine::NegotiatedAPIVersion() const
{
    return m_versions.value(m_currentLineId, 0);
}

// The line id is checked because the list is empty until Create has filled it; word is not, so the
// caller must pass a valid index into id.
quint32 CvbTAPILine::extensionWord(int word) const
{
    if (m_currentLineId < 0 || m_currentLineId >= m_extensions.size())
        return 0;
    return m_extensions.at(m_currentLineId).id[word];
}

bool CvbTAPILine::LineSupportsVoiceCalls() const
{
    return (m_caps.bearerModes & LINEBEARERMODE_VOICE) != 0
        && (m_caps.mediaModes & LINEMEDIAMODE_INTERACTIVEVOICE) != 0;
}

QString CvbTAPILine::devCapsString(const LineDevCaps& caps, quint32 size, quint32 offset)
{
    if (size < 1 || offset == 0)
        return {};
    // Never beyond the buffer, whatever a provider reports.
    if (offset >= static_cast<quint32>(caps.buffer.size()))
        return {};
    // mid cuts a size that runs past the end: in a 100-byte buffer, offset 90 with size 20 yields
    // the last 10 bytes.
    const QByteArray bytes = caps.buffer.mid(offset, size);
    return QString::fromLocal8Bit(bytes);
}

bool CvbTAPILine::readLineDevCaps()
{
    LineDevCaps caps;
    caps.totalSize = DevCapsSize;
    const qint32 result = m_provider.getDevCaps(m_app, static_cast<quint32>(m_currentLineId),
                                                NegotiatedAPIVersion(), &caps);
    if (result != 0)
        return fail(result);
    // Members change only after the provider has answered, so a failed read leaves the previous
    // capabilities and names in place. Create and setCurrentLineID ignore the return value, which
    // leaves LastError as the sign of it.
    m_caps = caps;
    m_lineName = devCapsString(caps, caps.lineNameSize, caps.lineNameOffset);
    m_providerInfo = devCapsString(caps, caps.providerInfoSize, caps.providerInfoOffset);
    m_switchInfo = devCapsString(caps, caps.switchInfoSize, caps.switchInfoOffset);
    return true;
}

bool CvbTAPILine::OpenLine(quint32 privileges, quint32 mediaModes)
{
    if (m_line != 0)
        return false;
    LineHandle line = 0;
    // The instance number travels with the open line and comes back with its messages, which is
    // how they find this object.
    const qint32 result = m_provider.open(m_app, static_cast<quint32>(m_currentLineId), &line,
                                          NegotiatedAPIVersion(), m_instance, privileges, mediaModes);
    if (result != 0)
        return fail(result);
    m_line = line;
    return true;
}

bool CvbTAPILine::MakeCallAsynch(const QString& number)
{
    if (m_line == 0)
        return false;
    std::optional<QByteArray> destination;
    // An empty number is passed as no destination at all, which the provider can tell apart from
    // an empty string.
    if (!number.isEmpty())
        destination = number.toLocal8Bit();
    CallHandle call = 0;
    const qint32 result = m_provider.makeCall(m_line, &call, destination);
    // A positive result is the request id that the later LINE_REPLY carries; zero or less means no
    // request was started. The id is stored only after makeCall returns, so a reply delivered
    // before that would match nothing.
    if (result <= 0)
        return fail(result);
    m_call = call;
    m_makeCallRequest = static_cast<quint32>(result);
    return true;
}

bool CvbTAPILine::DropCallAsynch()
{
    if (m_call == 0)
        return false;
    const qint32 result = m_provider.drop(m_call);
    if (result <= 0)
        return fail(result);
    m_dropRequest = static_cast<quint32>(result);
    return true;
}

bool CvbTAPILine::CloseLine()
{
    if (m_line == 0)
        return false;
    const qint32 result = m_provider.close(m_line);
    // Cleared even when closing fails, so the stale handle is not used again and OpenLine can be
    // tried anew.
    m_line = 0;
    if (result != 0)
        return fail(result);
    return true;
}

bool CvbTAPILine::ConfigDialog(quintptr owner, const QString& deviceClass)
{
    std::optional<QString> cls;
    if (!deviceClass.isEmpty())
        cls = deviceClass;
    const qint32 result = m_provider.configDialog(static_cast<quint32>(m_currentLineId), owner, cls);
    return result == 0 || fail(result);
}

bool CvbTAPILine::DialingPropertiesDialog(quintptr owner, const QString& address)
{
    std::optional<QString> addr;
    if (!address.isEmpty())
        addr = address;
    // Uses the highest version negotiated over all devices, not the current line's own.
    const qint32 result = m_provider.translateDialog(m_app, static_cast<quint32>(m_currentLineId),
                                                     m_highestNegotiated, owner, addr);
    return result == 0 || fail(result);
}

bool CvbTAPILine::PaintDevIcon(QPainter* painter, int x, int y, int width, int height)
{
    QImage icon;
    const qint32 result = m_provider.getIcon(static_cast<quint32>(m_currentLineId), &icon);
    if (result != 0)
        return fail(result);
    if (icon.isNull())
        return false;
    // Without a painter nothing is drawn, but the result is still true, so the call can serve to
    // ask whether the line has an icon.
    if (painter)
        painter->drawImage(QRect(x, y, width, height), icon);
    return true;
}

void CvbTAPILine::LineProcHandler(quint32, quint32 message, quintptr p1, quintptr p2, quintptr)
{
    if (message == LINE_CALLSTATE) {
        switch (static_cast<quint32>(p1)) {
        case LINECALLSTATE_IDLE:
            // The call is given back and the line closed before Idle is emitted, so a slot can
            // open the line and dial again at once. Without a call the line stays open and the
            // signal is still sent.
            if (m_call != 0) {
                m_provider.deallocateCall(m_call);
                m_call = 0;
                CloseLine();
            }
            Q_EMIT Idle();
            break;
        case LINECALLSTATE_CONNECTED:
            Q_EMIT Connected();
            break;
        case LINECALLSTATE_DISCONNECTED:
            // Dropping only starts here: its reply arrives later as DropCallResult, and the call
            // handle is kept until the idle state frees it.
            DropCallAsynch();
            Q_EMIT Disconnected();
            break;
        default:
            break;
        }
    } else if (message == LINE_REPLY) {
        const quint32 request = static_cast<quint32>(p1);
        // Narrowing to 32 bits first keeps the sign right where quintptr is wider: 0x80000005
        // becomes the negative code that lineErrorText expects.
        const qint32 result = static_cast<qint32>(static_cast<quint32>(p2));
        // Zero means no request is pending, so a reply with id 0 must not match it. The stored id
        // is cleared before the signal, so a slot that dials again does not have its new id wiped.
        if (request != 0 && request == m_makeCallRequest) {
            m_makeCallRequest = 0;
            if (result != 0)
                CloseLine();
            Q_EMIT MakeCallResult(result);
        } else if (request != 0 && request == m_dropRequest) {
            m_dropRequest = 0;
            Q_EMIT DropCallResult(result);
        }
    }
}

} // namespace cafe::client
