/*
 * Changes a customer's password and supplies the user window with its rate, amount, time and
 * logout question. A change runs from the comparison of the two texts through an engine call to a
 * completion, which shows the engine's error or takes over the balance read back and emits done.
 * The user window's figures are worked out anew at each call from the session, its state and the
 * telephone's pending cost.
 */
#include "client/windows/PasswordPresenter.h"

#include "client/core/ClientSettings.h"
#include "client/windows/Guarded.h"
#include "common/Regional.h"

#include <QPointer>

#include <optional>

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
        Q_EMIT mismatched();
        return;
    }
    // Set before the engine call and cleared first in its completion, on failure too, so that OK
    // works again after a refused change.
    if (m_changing)
        return;
    m_changing = true;
    // Written by the engine work and read by the completion; it stays empty when the balance could
    // not be read.
    auto balance = std::make_shared<std::optional<double>>();
    const qint32 account = m_session.state().getAccountID();
    // The presenter may be gone when the change ends, so the completion asks this pointer before
    // it touches a member.
    QPointer<PasswordPresenter> self(this);
    ClientSession* session = &m_session;
    ClientScreens* screens = &m_screens;
    m_session.engineCall([balance, account, newPassword](WorkstationDataAccess& engine, const QString& db) {
        engine.ChangePassword(db, account, newPassword);
        // The password is stored; a failed read of the balance afterwards is silent.
        try {
            *balance = engine.getAccountAmount(db, account);
        } catch (...) {
        }
    }, [self, balance, account, session, screens](std::exception_ptr failure) {
        if (self)
            self->m_changing = false;
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                passOver([&] {
                    screens->showError(ErrorRequest{session->engine().failureText(e), false, false, false}, [] {});
                });
            } catch (...) {
            }
            return;
        }
        // Someone else may have logged in since OK: the balance is taken over only for the account
        // the change began with.
        if (*balance && session->isSessionRunning() && session->state().getAccountID() == account)
            session->state().setAccountBalance(**balance);
        if (self)
            Q_EMIT self->done();
    });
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
    // An offer goes before the account type: with an offer at 1.5, a FLAT account at 2 pays 1.5.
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
    // Stays 0 when the cost cannot be read. A balance of 10 with 1.25 pending shows as 8.75.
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
