#pragma once

#include "client/session/ClientSession.h"
#include "common/Clock.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>

namespace cafe::client {

// The login window's logic: language, caption clock, the staff door, the login and the minute check.
class LoginPresenter : public QObject {
    Q_OBJECT
public:
    LoginPresenter(ClientSession& session, ClientScreens& screens, Clock& clock, QString hostName,
        std::function<void()> openOptions, QObject* parent = nullptr);
    ~LoginPresenter() override;

    // The load sequence: database name, language list, "Deutsch", idle minutes, and the two timers.
    void load();
    // The timers stop with the window.
    void unload();
    bool isLoaded() const { return m_loaded; }

    QStringList languages() const { return m_languages; }
    void chooseLanguage(const QString& language);
    // The OK decision: the staff door, else a customer login.
    void ok(const QString& userName, const QString& password);

    // "Zorvane 3.0 <host> <time in the regional long time format>".
    QString clockCaption() const;
    void minuteCheck();

    // The stored staff password opens with this text: an argon2id hash is verified, any other stored text is an
    // old password in the clear. Without a stored password the door opens to nobody. The name is compared with case.
    static bool staffDoorOpens(const QString& userName, const QString& password);
    // Shown when the staff's name is typed while no staff password is stored.
    static const QString noStaffPasswordText;
    // Centred, or in the bottom-right corner.
    static QPoint position(const QRect& screen, const QSize& window, bool center);

Q_SIGNALS:
    void captionChanged(const QString& caption);
    // The language changed: the window renders its texts again.
    void textsChanged();

private:
    ClientSession& m_session;
    ClientScreens& m_screens;
    Clock& m_clock;
    QString m_hostName;
    std::function<void()> m_openOptions;
    QStringList m_languages;
    std::unique_ptr<Timer> m_captionTimer;
    std::unique_ptr<Timer> m_minuteTimer;
    bool m_loaded = false;
};

} // namespace cafe::client
