#include "client/windows/PasswordPresenter.h"

#include "client/core/ClientSettings.h"
#include "client/windows/Guarded.h"
#include "common/Regional.h"

namespace cafe::client {

PasswordPresenter::PasswordPresenter(ClientSession& session, ClientScreens& screens, QObject* parent)
    : QObject(parent), m_session(session), m_screens(screens)
{
}

void PasswordPresenter::ok(const QString& newPassword, const QString& confirmation)
{
    if (newPassword != confirmation) {
        passOver([&] {
            m_screens.showMessage(MessageRequest{QStringLiteral("MSG_PASSWORD_MISMATCH"), true, false, QString()},
                [](DialogAnswer) {});
        });
        return;
    }
    SessionState& state = m_session.state();
    std::unique_ptr<WorkstationDataAccess> engine;
    try {
        engine = ClientEngine::createEngine();
        engine->ChangePassword(state.getDataBaseName(), state.getAccountID(), newPassword);
    } catch (const std::exception& e) {
        passOver([&] {
            m_screens.showError(ErrorRequest{m_session.engine().shownText(e), false, false, false}, [] {});
        });
        return;
    }
    // The password is stored; a failed read of the balance afterwards is silent.
    passOver([&] { state.setAccountBalance(engine->getAccountAmount(state.getDataBaseName(), state.getAccountID())); });
    Q_EMIT done();
}

UserPresenter::UserPresenter(ClientSession& session, ClientScreens& screens, ClientTelephone& telephone, QObject* parent)
    : QObject(parent), m_session(session), m_screens(screens), m_telephone(telephone)
{
}

bool UserPresenter::phoneCallAllowed() const
{
    return getIPCallEnableSetting() && m_session.state().getAllowPhoneCalls() && getUseZorvaneAsTelClientSetting();
}

double UserPresenter::loadPrice()
{
    if (m_session.isSpecialOfferActive())
        return m_session.getOfferRate();
    const SessionState& state = m_session.state();
    const QString type = state.getAccountType().toUpper();
    if (type == QLatin1String("FLAT"))
        return state.getAccountRate();
    if (type == QLatin1String("DYNAMIC"))
        return state.getCafeRate();
    return 0;
}

QString UserPresenter::rateText()
{
    return m_session.getLocalRateText(loadPrice());
}

QString UserPresenter::amountRemainingText()
{
    const TelephoneMode mode = getUseZorvaneAsTelClientSetting() ? TelephoneMode::Own : TelephoneMode::External;
    double pending = 0;
    passOver([&] { pending = m_telephone.peekPendingCost(mode); });
    return Regional::currencyText(m_session.state().getAccountBalance() - pending);
}

QString UserPresenter::timeRemainingText()
{
    return m_session.showRemainingTime();
}

void UserPresenter::logoff()
{
    m_logoff.ask(m_screens,
        MessageRequest{QString::fromLatin1(logoffKey), true, true, QStringLiteral("CmdOK")},
        [this] { passOver([&] { m_session.doLogout(); }); });
}

} // namespace cafe::client
