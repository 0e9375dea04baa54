#pragma once

#include "client/core/CvbTAPILine.h"
#include "client/phone/PhoneSeams.h"

#include <QObject>
#include <QString>

#include <memory>

namespace cafe {
class Timer;
}

namespace cafe::client {

class ClientPhone;

// frmPhone's logic: line choice, dialling, hang-up, the line's events, the ring and busy sound, the status.
class PhoneController : public QObject {
    Q_OBJECT
public:
    static constexpr int ringInterval = 3000;
    static constexpr int busyInterval = 1000;
    static constexpr int busyPause = 750;

    PhoneController(ClientPhone& phone, LineProvider& lines, SoundPlayer& sound, PhoneView& view,
        QString soundFile, QObject* parent = nullptr);
    ~PhoneController() override;

    // Form_Load: false when the window closed itself (no version range accepted).
    bool Form_Load();
    bool Initialize();
    bool getLineBusy() const { return m_lineBusy; }
    void setLineBusy(bool busy) { m_lineBusy = busy; }
    void playRinging(bool busy, bool stopIt, bool fiveTimes);

    QString number() const { return m_number; }
    void setNumber(const QString& number) { m_number = number; }
    // The dial pad: "0".."9", "*", "#".
    void pressKey(const QString& key) { m_number += key; }
    void cmdDial_Click();
    void cmdHangUP_Click();
    void cmdInfo_Click();
    void Form_Activate();
    // The close box or the logout: hang up silently, then the window goes.
    void Form_QueryUnload();

    void tapiline_Connected();
    void tapiline_Disconnected();
    void tapiline_Idle();

    CvbTAPILine* line() const { return m_line.get(); }
    bool dialEnabled() const { return m_dialEnabled; }
    bool hangUpEnabled() const { return m_hangUpEnabled; }
    qint32 matchedLine() const { return m_matchedLine; }

private:
    // The dial's price answered: the line is opened and the number dialled, or the customer told why not.
    void dialPriced(bool priced);
    void setDial(bool enabled);
    void setHangUp(bool enabled);
    void busyPointer(bool busy);
    void showLineError();
    void playOnce();
    bool callsAllowed() const;

    ClientPhone& m_phone;
    LineProvider& m_lines;
    SoundPlayer& m_sound;
    PhoneView& m_view;
    QString m_soundFile;
    std::unique_ptr<CvbTAPILine> m_line;
    std::unique_ptr<Timer> m_ringTimer;
    std::unique_ptr<Timer> m_busyPause;
    int m_busyPlaysLeft = 0;
    QString m_number;
    bool m_lineBusy = false;
    bool m_windowClosing = false;
    bool m_dialEnabled = false;
    bool m_hangUpEnabled = false;
    qint32 m_matchedLine = -1;
};

} // namespace cafe::client
