/*
 * Drives the phone window: it finds the telephone line, dials, hangs up and plays the ringing
 * sounds. A dial first looks up the price, and dialPriced opens the line only once there is one;
 * the line's signals then start and end the charged call in OwnPhoneCalls. Initialize must have
 * made the line before a dial can do anything. The dial and hang-up buttons, the busy pointer and
 * the sound are set anew at each of these steps, so every way out of a step has to restore them.
 */
#include "client/phone/PhoneController.h"

#include "client/core/ClientSettings.h"
#include "client/phone/ClientPhone.h"
#include "client/session/SessionSettings.h"
#include "common/Clock.h"
#include "common/Regional.h"

#include <QPointer>

namespace cafe::client {

namespace {
const QColor readyColour(0, 175, 0);
const QColor redColour(255, 0, 0);
} // namespace

PhoneController::PhoneController(ClientPhone& phone, LineProvider& lines, SoundPlayer& sound, PhoneView& view,
    QString soundFile, QObject* parent)
    : QObject(parent), m_phone(phone), m_lines(lines), m_sound(sound), m_view(view), m_soundFile(std::move(soundFile))
{
    // Repeats the sound with the kind of tone last asked for. It is created switched off, as only
    // playRinging may start it.
    m_ringTimer = Clock::current().every(std::chrono::milliseconds(ringInterval), [this] { playRinging(m_lineBusy, false, false); });
    m_ringTimer->setEnabled(false);
    m_phone.own().setView(&m_view);
}

PhoneController::~PhoneController()
{
    // The own phone holds a bare pointer to the view and would go on writing the time and cost to
    // it.
    m_phone.own().setView(nullptr);
}

void PhoneController::setDial(bool enabled)
{
    m_dialEnabled = enabled;
    m_view.setDialEnabled(enabled);
}

void PhoneController::setHangUp(bool enabled)
{
    m_hangUpEnabled = enabled;
    m_view.setHangUpEnabled(enabled);
}

void PhoneController::busyPointer(bool busy)
{
    m_phone.host().setPointerBusy(busy);
}

void PhoneController::showLineError()
{
    m_phone.host().message(m_line->ErrorString(m_line->LastError()));
}

bool PhoneController::Form_Load() { return Initialize(); }

// Tries a wide range of API versions first and accepts a line whose name begins with the provider
// setting. If no line comes up, it tries again with a lower upper limit and then wants the whole
// name to match. If that fails too, the window is closed and the result is false. Lines without a
// matching name still give true, but dialling stays disabled.
bool PhoneController::Initialize()
{
    busyPointer(true);
    setDial(false);
    m_view.setCaption(phoneStandardCaption());
    m_line.reset();
    m_line = std::make_unique<CvbTAPILine>(m_lines);
    connect(m_line.get(), &CvbTAPILine::Connected, this, &PhoneController::tapiline_Connected);
    connect(m_line.get(), &CvbTAPILine::Disconnected, this, &PhoneController::tapiline_Disconnected);
    connect(m_line.get(), &CvbTAPILine::Idle, this, &PhoneController::tapiline_Idle);

    const QString provider = getTelephonyProviderSetting();
    m_matchedLine = -1;
    // With the setting "Modem", a line called "Modem 2" matches by its beginning but not by its
    // whole name. A line that throws or negotiates no version is passed over, so one bad line does
    // not end the search.
    auto scan = [&](bool wholeName) {
        for (qint32 i = 0; i < m_line->numLines(); ++i) {
            try {
                m_line->setCurrentLineID(i);
                if (m_line->NegotiatedAPIVersion() == 0)
                    continue;
                const QString name = m_line->LineName();
                const bool match = wholeName ? name == provider : name.left(provider.size()) == provider;
                // The first matching line is the one to open, not merely a reason to enable dialling.
                if (match && m_matchedLine < 0)
                    m_matchedLine = i;
            } catch (...) {
            }
        }
        if (m_matchedLine >= 0) {
            // The loop leaves the last line it looked at as the current one, so the match has to
            // be selected again.
            m_line->setCurrentLineID(m_matchedLine);
            setDial(true);
        }
    };

    m_line->setLowAPI(0x00010003);
    m_line->setHiAPI(0x00030000);
    bool created = m_line->Create() && m_line->numLines() > 0;
    if (created) {
        scan(false);
    } else {
        m_line->setLowAPI(0x00010003);
        m_line->setHiAPI(0x00010004);
        created = m_line->Create() && m_line->numLines() > 0;
        if (!created) {
            m_phone.host().message(QStringLiteral("Failed to negotiate TAPI version! Critical Error!"));
            m_view.closeWindow();
            busyPointer(false);
            return false;
        }
        scan(true);
    }
    busyPointer(false);
    m_view.setStatus(QStringLiteral("Ready"), readyColour);
    return true;
}

bool PhoneController::callsAllowed() const
{
    // Only then does the one-second tick price and charge the call.
    ClientSession* session = m_phone.host().session;
    return session && session->isSessionRunning() && sessionsettings::ipCallEnable()
        && session->state().getAllowPhoneCalls() && sessionsettings::useZorvaneAsTelClient();
}

// The pointer stays busy after this returns; dialPriced or a line signal sets it back.
void PhoneController::cmdDial_Click()
{
    if (m_number.isEmpty() || !m_line || !callsAllowed())
        return;
    busyPointer(true);
    OwnPhoneCalls& calls = m_phone.own();
    calls.resetTapiCall();
    // No second dial while the price is looked up; the line is opened only for a number with a price.
    setDial(false);
    // The answer can come after the window and this controller are gone; the guarded pointer is
    // then null and the answer is ignored.
    QPointer<PhoneController> self(this);
    calls.lookUpTapiCallPrice(m_number, [self](bool priced) {
        if (self)
            self->dialPriced(priced);
    });
}

void PhoneController::dialPriced(bool priced)
{
    // The permission is checked again because the session may have ended or changed during the
    // lookup. In that case the dial is given up without a message; only a missing price or a
    // failed lookup is reported.
    if (!priced || !m_line || !callsAllowed()) {
        m_view.setCaption(phoneStandardCaption());
        setDial(true);
        busyPointer(false);
        if (!priced && m_phone.own().priceFailure().isEmpty())
            m_phone.host().message(QStringLiteral("CALL_NUMBER_NOT_DEFINED"));
        else if (!priced)
            m_phone.host().tellFailure(m_phone.own().priceFailure());
        return;
    }
    // Enabled before the line is opened, so both failure branches below have to take it back. On
    // success it stays on, and dialling stays off, until the line reports the end.
    setHangUp(true);
    if (!m_line->OpenLine(tapi::LINECALLPRIVILEGE_NONE, tapi::LINEMEDIAMODE_INTERACTIVEVOICE)) {
        showLineError();
        setDial(true);
        setHangUp(false);
        m_view.focusNumber();
        busyPointer(false);
        return;
    }
    m_view.setStatus(QStringLiteral("Dialing"), redColour);
    playRinging(false, false, false);
    if (!m_line->MakeCallAsynch(m_number)) {
        m_line->CloseLine();
        showLineError();
        m_view.focusNumber();
        setDial(true);
        setHangUp(false);
        busyPointer(false);
        // The ringing began before the call was made, so a call that cannot be made must stop it.
        playRinging(false, true, false);
    }
}

// The call is ended here only when the drop was accepted; otherwise it stays connected and goes on
// being charged. A Disconnected signal that follows calls endTapiCall again, which logs nothing
// more.
void PhoneController::cmdHangUP_Click()
{
    busyPointer(true);
    m_view.setStatus(QStringLiteral("Disconnecting"), redColour);
    const bool dropped = m_line && m_line->DropCallAsynch();
    if (!dropped) {
        if (!m_windowClosing && m_line)
            showLineError();
    } else {
        m_view.setCaption(phoneStandardCaption());
        m_phone.own().endTapiCall();
    }
    m_view.focusNumber();
    playRinging(false, true, false);
    busyPointer(false);
}

void PhoneController::cmdInfo_Click()
{
    m_phone.host().showPrefixList();
}

void PhoneController::Form_Activate()
{
    // Read at each activation, so the labels follow the language table of the session attached by
    // then.
    m_phone.own().loadTapiCallTexts();
    m_view.focusNumber();
}

void PhoneController::Form_QueryUnload()
{
    // Set before the hang-up, which then shows no line error while the window closes.
    m_windowClosing = true;
    cmdHangUP_Click();
    // A call the line never reported dropped is still ended and logged before the window goes.
    if (m_phone.own().callConnected())
        m_phone.own().endTapiCall();
    m_ringTimer->setEnabled(false);
    m_busyPause.reset();
    // Timers and line go before the window, so that no sound or line signal reaches a view that is
    // closing.
    m_line.reset();
    m_view.closeWindow();
}

void PhoneController::tapiline_Connected()
{
    setDial(false);
    setHangUp(true);
    playRinging(false, true, false);
    // Must come before the status text: getTapiCallPrice returns 0 until the clock has marked the
    // call as connected.
    m_phone.own().startTapiCallClock();
    m_view.setStatus(QStringLiteral("Connected ") + Regional::currencyText(m_phone.own().getTapiCallPrice())
            + QStringLiteral("/Min."),
        redColour);
    busyPointer(false);
    m_view.focusNumber();
}

void PhoneController::tapiline_Disconnected()
{
    m_view.setStatus(QStringLiteral("Disconnecting"), std::nullopt);
    playRinging(true, false, true);
    // Set after playRinging, which writes its own status and would otherwise overwrite this one.
    m_view.setStatus(QStringLiteral("Ready"), readyColour);
    m_view.setCaption(phoneStandardCaption());
    busyPointer(false);
    m_phone.own().endTapiCall();
    m_view.focusNumber();
    setDial(true);
    setHangUp(false);
}

// Resets the sound and the buttons only; the call's cost and log are settled by the Disconnected
// signal or by a hang-up.
void PhoneController::tapiline_Idle()
{
    playRinging(false, true, false);
    m_view.setStatus(QStringLiteral("Ready"), readyColour);
    m_view.setCaption(phoneStandardCaption());
    busyPointer(false);
    m_view.focusNumber();
    setDial(true);
    setHangUp(false);
}

void PhoneController::playOnce()
{
    m_sound.command(QStringLiteral("Stop"));
    m_sound.command(QStringLiteral("Close"));
    m_sound.setFileName(m_soundFile);
    m_sound.command(QStringLiteral("Open"));
    m_sound.command(QStringLiteral("Play"));
}

// A stop wins over the other flags and returns before the status is touched. Otherwise the sound
// plays at once and then repeats, and busy chooses the status text and the interval. The choice is
// remembered in m_lineBusy, so that the timer's next round keeps the same tone.
void PhoneController::playRinging(bool busy, bool stopIt, bool fiveTimes)
{
    m_lineBusy = busy;
    if (stopIt) {
        m_ringTimer->setEnabled(false);
        m_busyPause.reset();
        m_busyPlaysLeft = 0;
        m_sound.command(QStringLiteral("Stop"));
        m_sound.command(QStringLiteral("Close"));
        return;
    }
    if (fiveTimes) {
        // The five plays with their pauses run on the clock, so the program goes on meanwhile; the repeating
        // timer counts from the fifth play, as it did after the blocking pauses.
        m_ringTimer->setEnabled(false);
        playOnce();
        // One play has just been made, so four are left: the count runs 3, 2, 1, 0, and at 0 the
        // repeating timer takes over.
        m_busyPlaysLeft = 4;
        m_busyPause = Clock::current().every(std::chrono::milliseconds(busyPause), [this] {
            if (m_busyPlaysLeft <= 0)
                return;
            playOnce();
            if (--m_busyPlaysLeft == 0) {
                // Switched off, not destroyed, because this code runs inside that timer's own
                // callback.
                m_busyPause->setEnabled(false);
                m_ringTimer->setEnabled(true);
            }
        });
    } else {
        m_ringTimer->setEnabled(true);
        playOnce();
    }
    if (busy) {
        m_view.setStatus(QStringLiteral("Disconnecting"), std::nullopt);
        m_ringTimer->setInterval(std::chrono::milliseconds(busyInterval));
    } else {
        m_view.setStatus(QStringLiteral("Ringing"), std::nullopt);
        m_ringTimer->setInterval(std::chrono::milliseconds(ringInterval));
    }
}

} // namespace cafe::client
