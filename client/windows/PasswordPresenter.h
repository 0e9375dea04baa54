#pragma once

#include "client/session/ClientSession.h"
#include "client/windows/SingleQuestion.h"

#include <QObject>

namespace cafe::client {

// The password change: both boxes must match with case; a refused change keeps the window open and shows the
// engine's text. The change waits on the database beside the window.
class PasswordPresenter : public QObject {
    Q_OBJECT
public:
    PasswordPresenter(ClientSession& session, ClientScreens& screens, QObject* parent = nullptr);
    void ok(const QString& newPassword, const QString& confirmation);

Q_SIGNALS:
    void done();
    // The two boxes differed; they keep what was typed.
    void mismatched();

private:
    ClientSession& m_session;
    ClientScreens& m_screens;
    bool m_changing = false; // the change is on its way: OK again sends nothing
};

// The user window's logic besides the session's own timers.
class UserPresenter : public QObject {
    Q_OBJECT
public:
    UserPresenter(ClientSession& session, ClientScreens& screens, ClientTelephone& telephone, QObject* parent = nullptr);

    // IPCallEnable, the account's AllowPhoneCalls and the own telephone: all three.
    bool phoneCallAllowed() const;
    // The price when the window loads: the offer's rate, else the account's or the cafe's rate by account type.
    double loadPrice();
    QString rateText();
    // The balance less the telephone cost not yet booked, as currency.
    QString amountRemainingText();
    QString timeRemainingText();
    // The Logoff button: the question, then the logout unless it was cancelled.
    void logoff();
    static constexpr char logoffKey[] = "MSG_QUESTION_USER_LOGOUT";
    bool isAsking() const { return m_logoff.isOpen(); }

private:
    ClientSession& m_session;
    ClientScreens& m_screens;
    ClientTelephone& m_telephone;
    SingleQuestion m_logoff;
};

} // namespace cafe::client
