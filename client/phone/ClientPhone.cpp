/*
 * Routes the cost, price and reset requests to the own phone or, for any other mode, to the
 * external program's calls. A cost is read without change, taken with the store set back to zero,
 * or put back into the store it came from, so taking and putting back need the same mode.
 */
#include "client/phone/ClientPhone.h"

namespace cafe::client {

ClientPhone::ClientPhone(ClientScreens& screens, WindowRegistry& windows, ExternalPhoneCalls::CallWindowFactory callWindows)
    : m_host{&screens, nullptr, {}}, m_own(m_host), m_external(m_host, windows, std::move(callWindows))
{
}

ClientPhone::ClientPhone(WindowRegistry& windows, ExternalPhoneCalls::CallWindowFactory callWindows)
    : m_host{nullptr, nullptr, {}}, m_own(m_host), m_external(m_host, windows, std::move(callWindows))
{
}

double ClientPhone::takePendingCost(TelephoneMode mode)
{
    return mode == TelephoneMode::Own ? m_own.takeTapiCallCost() : m_external.takeIpCallCost();
}

double ClientPhone::peekPendingCost(TelephoneMode mode)
{
    return mode == TelephoneMode::Own ? m_own.peekTapiCallCost() : m_external.getIpPendingCallCost();
}

void ClientPhone::putBackPendingCost(TelephoneMode mode, double cost)
{
    if (mode == TelephoneMode::Own)
        m_own.putBackTapiCallCost(cost);
    else
        m_external.putBackIpCallCost(cost);
}

bool ClientPhone::bookCallsOnly(TelephoneMode mode)
{
    return mode == TelephoneMode::Own ? m_own.getTapiBookCallsOnly() : m_external.getIpBookCallsOnly();
}

double ClientPhone::callPricePerMinute(TelephoneMode mode)
{
    return mode == TelephoneMode::Own ? m_own.getTapiCallPrice() : m_external.getIpCallPricePerMinute();
}

// Drops the mode's calls and their pending cost without writing a log entry, so a cost still to be
// booked has to be taken first.
void ClientPhone::resetCallState(TelephoneMode mode)
{
    if (mode == TelephoneMode::Own)
        m_own.clearTapiCallAtLogin();
    else
        m_external.resetIpPhoneState();
}

} // namespace cafe::client
