#pragma once

#include "platform/telephony/LineProvider.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace cafe {

class Timer;

// The stand-in for TAPI: Linux has none. Devices, version ranges and replies are scripted by a test or read
// from a small file; messages go out through the event loop, as TAPI's hidden window delivered them.
class SimulatedLineProvider final : public LineProvider {
    Q_OBJECT
public:
    struct Device {
        QByteArray name;
        bool nameNulCounted = false; // the reported size counts a terminating NUL
        QByteArray providerInfo;
        QByteArray switchInfo;
        quint32 lowVersion = 0x00010004; // the versions the device accepts
        quint32 highVersion = 0x00020002;
        LineExtensionId extension;
        quint32 permanentLineID = 0;
        quint32 bearerModes = tapi::LINEBEARERMODE_VOICE;
        quint32 mediaModes = tapi::LINEMEDIAMODE_INTERACTIVEVOICE;
        quint32 numAddresses = 1;
        quint32 maxRate = 0;
        bool hasIcon = true;
    };

    explicit SimulatedLineProvider(QObject* parent = nullptr);
    ~SimulatedLineProvider() override;

    // A file of [Provider] HighestVersion=, AutoAnswer=, AnswerAfterMs= and [LineN] Name=, NameNulCounted=,
    // ProviderInfo=, SwitchInfo=, LowVersion=, HighVersion= groups (versions as 0x00020002). False with a text
    // when unreadable.
    bool loadScript(const QString& file, QString* error = nullptr);
    // The workstation's lines: those the line file configures (tests, a demonstration); without the file none,
    // so that no call is made and none is charged. False with a text when the file is there but unreadable.
    bool loadLineFile(const QString& file, QString* error = nullptr);

    // Script
    QList<Device> devices;
    quint32 highestVersion = 0x00030000; // the highest version the provider supports
    quint32 lowestVersion = 0x00010004; // a caller asking for less is refused
    quint32 highestAccepted = 0xffffffff; // a caller asking for more is refused (an old provider)
    qint32 initializeResult = 0;
    qint32 openResult = 0;
    qint32 makeCallResult = 0; // 0: a new request identifier; else this error at once
    qint32 dropResult = 0;
    qint32 dialogResult = 0;
    // Answers every make-call with success and a connected call, every drop with success and an idle call.
    bool autoAnswer = false;
    // With autoAnswer: the call rings this long on the clock before it is connected; a drop before then ends it
    // unconnected. 0 connects at once.
    int answerAfterMs = 0;

    // Queue a message for the open line (delivered through the event loop).
    void reply(quint32 requestId, qint32 result);
    void callState(quint32 state);

    // Records
    QStringList log; // operations in the order called
    std::optional<QByteArray> lastDestination;
    quint32 lastMakeCallRequest = 0;
    quint32 lastDropRequest = 0;
    int openLines() const { return m_openLine ? 1 : 0; }
    bool initialized() const { return m_app != 0; }

    qint32 initialize(const QString& appName, quint32* apiVersion, quint32* numDevices, LineAppHandle* app) override;
    qint32 shutdown(LineAppHandle app) override;
    qint32 negotiateApiVersion(LineAppHandle app, quint32 device, quint32 low, quint32 high, quint32* version,
                               LineExtensionId* extension) override;
    qint32 getDevCaps(LineAppHandle app, quint32 device, quint32 version, LineDevCaps* caps) override;
    qint32 open(LineAppHandle app, quint32 device, LineHandle* line, quint32 version, quintptr callbackInstance,
                quint32 privileges, quint32 mediaModes) override;
    qint32 close(LineHandle line) override;
    qint32 makeCall(LineHandle line, CallHandle* call, const std::optional<QByteArray>& destination) override;
    qint32 drop(CallHandle call) override;
    qint32 deallocateCall(CallHandle call) override;
    qint32 configDialog(quint32 device, quintptr owner, const std::optional<QString>& deviceClass) override;
    qint32 translateDialog(LineAppHandle app, quint32 device, quint32 version, quintptr owner,
                           const std::optional<QString>& address) override;
    qint32 getIcon(quint32 device, QImage* icon) override;

private:
    void post(quint32 message, quintptr p1, quintptr p2, quintptr p3);
    void answer();
    // 0 when the application handle is this provider's and the device exists, else the error for the first that
    // is not.
    qint32 checkAppAndDevice(LineAppHandle app, quint32 device) const;

    std::unique_ptr<Timer> m_answer; // the ringing call's connection to come

    LineAppHandle m_app = 0;
    LineHandle m_openLine = 0;
    quint32 m_openDevice = 0;
    quintptr m_instance = 0;
    CallHandle m_call = 0;
    quint32 m_nextHandle = 0x100;
    quint32 m_nextRequest = 1;
};

} // namespace cafe
