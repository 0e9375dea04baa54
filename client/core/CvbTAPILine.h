#pragma once

#include "platform/telephony/LineProvider.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class QPainter;

namespace cafe::client {

// The text of a LINEERR_* code; "Unknown Error" for the codes without text and outside the range.
QString lineErrorText(qint32 code);

// TAPI's callback: the instance is the line object that opened the line; 0 or a gone object is dropped.
void LineCallback(quint32 device, quint32 message, quintptr instance, quintptr p1, quintptr p2, quintptr p3);

// One application's use of a telephone line: initialise, negotiate, read a device's capabilities, open the
// line, place and drop one call, and turn the provider's messages into events on the thread that owns it.
// Failures answer False with the code kept in LastError (read once). Writing an out-of-range CurrentLineID
// throws EngineError 380.
class CvbTAPILine : public QObject {
    Q_OBJECT
public:
    explicit CvbTAPILine(LineProvider& provider, QObject* parent = nullptr);
    ~CvbTAPILine() override;

    quint32 LowAPI() const { return m_lowApi; }
    void setLowAPI(quint32 version) { m_lowApi = version; }
    quint32 HiAPI() const { return m_hiApi; }
    void setHiAPI(quint32 version) { m_hiApi = version; }
    // The last error code; reading clears it.
    qint32 LastError();
    QString ErrorString(qint32 code) const { return lineErrorText(code); }

    bool Create();
    qint32 numLines() const { return m_numLines; }
    qint32 CurrentLineID() const { return m_currentLineId; }
    void setCurrentLineID(qint32 lineId);
    quint32 NegotiatedAPIVersion() const;
    quint32 ExtAPI_ID0() const { return extensionWord(0); }
    quint32 ExtAPI_ID1() const { return extensionWord(1); }
    quint32 ExtAPI_ID2() const { return extensionWord(2); }
    quint32 ExtAPI_ID3() const { return extensionWord(3); }

    QString LineName() const { return m_lineName; }
    QString ProviderInfo() const { return m_providerInfo; }
    QString SwitchInfo() const { return m_switchInfo; }
    quint32 PermanentLineID() const { return m_caps.permanentLineID; }
    quint32 StringFormat() const { return m_caps.stringFormat; }
    quint32 numAddresses() const { return m_caps.numAddresses; }
    quint32 maxDataRate() const { return m_caps.maxRate; }
    quint32 BearerModes() const { return m_caps.bearerModes; }
    quint32 AddressModes() const { return m_caps.addressModes; }
    quint32 mediamodes() const { return m_caps.mediaModes; }
    quint32 GenerateToneMaxNumFreq() const { return m_caps.generateToneMaxNumFreq; }
    quint32 GenerateToneModes() const { return m_caps.generateToneModes; }
    quint32 numTerminals() const { return m_caps.numTerminals; }
    bool LineSupportsVoiceCalls() const;

    bool OpenLine(quint32 privileges, quint32 mediaModes);
    bool MakeCallAsynch(const QString& number);
    bool DropCallAsynch();
    bool CloseLine();
    bool ConfigDialog(quintptr owner, const QString& deviceClass);
    bool DialingPropertiesDialog(quintptr owner, const QString& address);
    bool PaintDevIcon(QPainter* painter, int x, int y, int width, int height);

    // Called by LineCallback only.
    void LineProcHandler(quint32 device, quint32 message, quintptr p1, quintptr p2, quintptr p3);

    // Exact bytes of a capability text: a NUL that the size counts stays part of the text.
    static QString devCapsString(const LineDevCaps& caps, quint32 size, quint32 offset);

Q_SIGNALS:
    void MakeCallResult(qint32 result);
    void DropCallResult(qint32 result);
    void Connected();
    void Idle();
    void Disconnected();

private:
    bool readLineDevCaps();
    quint32 extensionWord(int word) const;
    void release();
    bool fail(qint32 code);

    LineProvider& m_provider;
    quintptr m_instance = 0;
    LineAppHandle m_app = 0;
    qint32 m_numLines = 0;
    QVector<quint32> m_versions;
    QVector<LineExtensionId> m_extensions;
    quint32 m_highestNegotiated = 0;
    quint32 m_lowApi = 0x00010003;
    quint32 m_hiApi = 0x00030000;
    qint32 m_lastError = 0;
    qint32 m_currentLineId = 0;
    LineDevCaps m_caps;
    QString m_lineName, m_providerInfo, m_switchInfo;
    LineHandle m_line = 0;
    CallHandle m_call = 0;
    quint32 m_makeCallRequest = 0;
    quint32 m_dropRequest = 0;
};

} // namespace cafe::client
