#pragma once

#include "client/session/ClientSession.h"
#include "common/Clock.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <exception>
#include <functional>
#include <utility>
#include <memory>

namespace cafe::client {

// The login window's logic: language, caption clock, the staff door, the login and the minute check.
class LoginPresenter : public QObject {
    Q_OBJECT
public:
    LoginPresenter(ClientSession& session, ClientScreens& screens, Clock& clock, QString hostName,
        std::function<void()> openOptions, QObject* parent = nullptr);
    ~LoginPresenter() override;

    // The load sequence: database name, language list, "Deutsch", idle minutes, and the two timers. The list and
    // the texts come later, each with its signal.
    void load();
    // The timers stop with the window.
    void unload();
    bool isLoaded() const { return m_loaded; }

    QStringList languages() const { return m_languages; }
    // The language whose texts are in use.
    QString language() const { return m_language; }
    void chooseLanguage(const QString& language);
    // The OK decision: the staff door, else a customer login. After a refused login the next one waits (the
    // session's door): a try during the wait is checked when the wait ends.
    void ok(const QString& userName, const QString& password);
    // What the window shows of the door's wait; empty when a try is taken now.
    QString doorText() const;

    // "Zorvane 3.0 <host> <time in the regional long time format>".
    QString clockCaption() const;
    void minuteCheck();

    // The stored staff password opens with this text: an argon2id hash is verified, any other stored text is an
    // old password in the clear. Without a stored password the door opens to nobody. The name is compared with case.
    static bool staffDoorOpens(const QString& userName, const QString& password);
    // The message key of the text shown when the staff's name is typed while no staff password is stored.
    static constexpr const char* noStaffPasswordKey = "MSG_NO_STAFF_PASSWORD";
    // Centred, or in the bottom-right corner.
    static QPoint position(const QRect& screen, const QSize& window, bool center);

Q_SIGNALS:
    void captionChanged(const QString& caption);
    // The language changed: the window renders its texts again.
    void textsChanged();
    // The list of languages came.
    void languagesChanged();
    // The door's wait changed (empty: none); the window shows it.
    void doorTextChanged(const QString& text);

private:
    // The client's own text in the chosen language; the English one where the cafe database has none.
    QString ownText(const char* key) const;
    // The list of languages for the box; `tell`: a read that fails is told.
    void readLanguages(bool tell);
    void languagesUnread(const std::exception_ptr& failure, bool tell);
    // Reads the texts of `language`; `tell`: a read that fails is told.
    void loadTexts(const QString& language, bool tell);
    void tellUnread(const std::exception_ptr& failure, const QString& whatFailedKey);

    ClientSession& m_session;
    ClientScreens& m_screens;
    Clock& m_clock;
    QString m_hostName;
    std::function<void()> m_openOptions;
    QStringList m_languages;
    bool m_languagesRead = false; // else the list is read again with each minute's check
    QString m_language = QStringLiteral("Deutsch"); // the language whose texts are in use
    std::unique_ptr<Timer> m_captionTimer;
    std::unique_ptr<Timer> m_minuteTimer;
    // The try that waits for the door: user name and password.
    std::pair<QString, QString> m_waitingTry;
    std::unique_ptr<Timer> m_tryTimer;
    bool m_loaded = false;
};

} // namespace cafe::client
