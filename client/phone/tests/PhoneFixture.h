/*
 * Gives the telephone tests a client with a real ClientPhone and fakes around it for sound,
 * windows and the line. The fakes record what they are told, and tests read the records instead of
 * a screen. A test logs in, opens the phone window, and then moves the call on by hand: line
 * replies and call states from the simulated provider, time from the test clock. Results queued on
 * the event loop show only after deliver(), so the helpers call it between steps.
 */
#pragma once

#include "client/phone/ClientPhone.h"
#include "client/phone/PhoneController.h"
#include "client/session/tests/SessionFixture.h"
#include "platform/telephony/SimulatedLineProvider.h"
#include "platform/windows/FakeWindowRegistry.h"
#include "testsupport/UiApplication.h"

#include <QCoreApplication>
#include <QFile>

namespace cafe::client::test {

class FakeSound : public SoundPlayer {
public:
    QStringList commands;
    void setFileName(const QString&) override {}
    void command(const QString& c) override { commands << c; }
    // Counts entries that are exactly "Play"; other commands, such as "Close", are left out.
    int plays() const { return int(commands.count(QStringLiteral("Play"))); }
};

class FakePhoneView : public PhoneView {
public:
    QString caption, status, callTime, callCost;
    QColor colour;
    bool dial = false, hangUp = false, closed = false;
    void setCaption(const QString& t) override { caption = t; }
    void setStatus(const QString& t, std::optional<QColor> c) override
    {
        status = t;
        // A status without a colour keeps the colour set before.
        if (c)
            colour = *c;
    }
    void setDialEnabled(bool e) override { dial = e; }
    void setHangUpEnabled(bool e) override { hangUp = e; }
    void setCallTime(const QString& t) override { callTime = t; }
    void setCallCost(const QString& t) override { callCost = t; }
    void focusNumber() override {}
    void closeWindow() override { closed = true; }
};

// Writes to a list outside itself, because the phone owns the window and may destroy it before the
// test looks. The list then still tells the order of opening, texts and closing.
class FakeCallWindow : public CallInfoView {
public:
    explicit FakeCallWindow(QStringList& log) : m_log(log) { m_log << QStringLiteral("open"); }
    void setNumberInfo(const QString& t) override { m_log << QStringLiteral("number:") + t; }
    void setCallTime(const QString& t) override { m_log << QStringLiteral("time:") + t; }
    void setCallCost(const QString& t) override { m_log << QStringLiteral("cost:") + t; }
    void closeWindow() override { m_log << QStringLiteral("close"); }

private:
    QStringList& m_log;
};

// The client with its real telephone on a cafe database, one simulated line and a German workstation.
class PhoneTest : public ClientSessionTest {
protected:
    void SetUp() override
    {
        // processEvents() in deliver() needs an application object.
        cafe::test::uiApplication();
        ClientSessionTest::SetUp();
        // The phone must exist before makeSessionWith(), which takes its address.
        phone.emplace(screens, windows, [this] { return std::make_unique<FakeCallWindow>(callWindows); });
        // The session's screens are the fixture's; the phone's messages go there as well.
        makeSessionWith();
        setIPCallEnableSetting(true);
        setUseZorvaneAsTelClientSetting(true);
        // In seconds; at 0.60 a minute they add 0.05 to a call.
        setTelephonyServerDelaySetting(5);
        setTelephonyProviderSetting(QStringLiteral("Zorvane"));
        setIPCallFileSetting(dataFolder() + QStringLiteral("/call.txt"));
        QDir().mkpath(dataFolder());
        SimulatedLineProvider::Device line;
        // Contains the provider setting "Zorvane" without being equal to it, which is enough at
        // version 2.2.
        line.name = "Zorvane Line";
        lines.devices = {line};
        lines.highestVersion = 0x00020002;
        prefix(QStringLiteral("0049"), 0.60, 0.30, QStringLiteral("Deutschland"));
        prefix(QStringLiteral("0033"), 0.12, 0.06, QStringLiteral("Frankreich"));
    }

    void TearDown() override
    {
        // The controller was built on references to the phone and the fakes, so it goes first.
        // After that the onHidePhone handler finds no controller and does nothing.
        controller.reset();
        phone.reset();
        ClientSessionTest::TearDown();
    }

    // Needs a phone in place. A fixture that replaces the phone calls this again, since the
    // session takes a pointer to it and the phone is attached to that session.
    void makeSessionWith()
    {
        makeSession(&*phone);
        phone->attach(session());
        phone->setAmountLabel([this](const QString& t) { amountLabel = t; });
    }

    // Both prices are per minute; the charges and the log work with a sixtieth of them.
    void prefix(const QString& p, double price, double provider, const QString& description)
    {
        insertRow(QStringLiteral("Tbl_IPPhone"), {{"Prefix", p}, {"PricePerMinute", price},
                                                     {"ProviderPricePerMinute", provider}, {"Description", description}});
    }

    // Opens the phone window's logic; the logout's hide closes it.
    void openPhone()
    {
        // Clears what an earlier window left, above all the closed mark, which would keep the
        // handler below from closing the new one.
        view = FakePhoneView();
        controller = std::make_unique<PhoneController>(*phone, lines, sound, view, QStringLiteral("WAV/ringing.wav"));
        screens.onHidePhone = [this] {
            if (controller && !view.closed)
                controller->Form_QueryUnload();
        };
        controller->Form_Load();
        controller->Form_Activate();
    }

    static void deliver()
    {
        // Several rounds, because handling one event may queue another.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Dials and lets the line answer.
    void callAndConnect(const QString& number)
    {
        controller->setNumber(number);
        controller->cmdDial_Click();
        deliver();
        // The request number is read after deliver(), once the dialling's queued work has run.
        lines.reply(lines.lastMakeCallRequest, 0);
        lines.callState(tapi::LINECALLSTATE_CONNECTED);
        deliver();
    }

    void seconds(int n)
    {
        // Second by second, not in one jump, so the work queued by one tick is done before the
        // next.
        for (int i = 0; i < n; ++i) {
            clock().advance(1000ms);
            deliver();
        }
    }

    QStringList logLines()
    {
        QFile f(dataFolder() + QStringLiteral("/IPCalls.log"));
        // A file that cannot be opened counts as no lines, which is how a test sees that nothing
        // was logged. Otherwise the header is the first entry.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    ResultTable engineRows()
    {
        return db().query(QStringLiteral("SELECT * FROM Tbl_IpCallLog ORDER BY ID"));
    }

    // German number format, so the log holds "0,01" and not "0.01".
    cafe::test::LocaleGuard locale{"de_DE"};
    FakeWindowRegistry windows;
    QStringList callWindows;
    // Optional, so that SetUp() decides when it is built and a derived fixture can build it anew
    // with other parts.
    std::optional<ClientPhone> phone;
    SimulatedLineProvider lines;
    FakeSound sound;
    FakePhoneView view;
    std::unique_ptr<PhoneController> controller;
    QString amountLabel;
};

} // namespace cafe::client::test
