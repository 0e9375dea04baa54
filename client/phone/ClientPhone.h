/*
 * Joins the two kinds of telephone in one object and lets them share a single PhoneHost, and so
 * one session, one set of screens and one amount label. Calls with a mode go to the phone it
 * names; the file, second-step, close and hang-up calls go straight to one of the two. Session and
 * screens can be attached after construction.
 */
#pragma once

#include "client/phone/ExternalPhoneCalls.h"
#include "client/phone/OwnPhoneCalls.h"
#include "client/phone/PhoneHost.h"

namespace cafe::client {

// The client's telephone behind the session engine's seam: the own phone and the external program.
class ClientPhone final : public ClientTelephone {
public:
    ClientPhone(ClientScreens& screens, WindowRegistry& windows, ExternalPhoneCalls::CallWindowFactory callWindows = {});

    // The program makes its windows after the telephone and attaches both.
    explicit ClientPhone(WindowRegistry& windows, ExternalPhoneCalls::CallWindowFactory callWindows = {});
    // Before this call the session is null, and both phones' ticks return without reading a
    // balance or asking for a logout.
    void attach(ClientSession& session) { m_host.session = &session; }
    void attach(ClientSession& session, ClientScreens& screens)
    {
        m_host.session = &session;
        m_host.screens = &screens;
    }
    // The user window's balance label.
    void setAmountLabel(std::function<void(const QString&)> label) { m_host.amountLabel = std::move(label); }

    PhoneHost& host() { return m_host; }
    OwnPhoneCalls& own() { return m_own; }
    ExternalPhoneCalls& external() { return m_external; }

    double takePendingCost(TelephoneMode mode) override;
    double peekPendingCost(TelephoneMode mode) override;
    void putBackPendingCost(TelephoneMode mode, double cost) override;
    bool bookCallsOnly(TelephoneMode mode) override;
    double callPricePerMinute(TelephoneMode mode) override;
    void closeExternalProgram(bool withMessage) override { m_external.closeIpPhoneProgram(withMessage); }
    void processExternalCallFile() override { m_external.processIpCallFile(); }
    void externalSecondStep() override { m_external.tickIpCalls(); }
    void ownSecondStep() override { m_own.tapiCallTick(); }
    void hangUpExternal() override { m_external.hangUpIpPhoneProgram(); }
    void resetCallState(TelephoneMode mode) override;

private:
    // Declared before the two phones, which keep a reference to it: it is built first and
    // destroyed last.
    PhoneHost m_host;
    OwnPhoneCalls m_own;
    ExternalPhoneCalls m_external;
};

} // namespace cafe::client
