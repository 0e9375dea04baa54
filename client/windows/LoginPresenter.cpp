#include "client/windows/LoginPresenter.h"

#include "client/core/ClientSettings.h"
#include "client/windows/ClientTexts.h"
#include "common/Regional.h"
#include "platform/PasswordHash.h"
#include "schema/Translations.h"

#include <QLocale>
#include <QPointer>

namespace cafe::client {

using namespace std::chrono_literals;

LoginPresenter::LoginPresenter(ClientSession& session, ClientScreens& screens, Clock& clock, QString hostName,
    std::function<void()> openOptions, QObject* parent)
    : QObject(parent), m_session(session), m_screens(screens), m_clock(clock), m_hostName(std::move(hostName)),
      m_openOptions(std::move(openOptions))
{
}

LoginPresenter::~LoginPresenter() = default;

void LoginPresenter::load()
{
    SessionState& state = m_session.state();
    state.setDataBaseName(getDataBaseNameSetting());
    readLanguages(true);
    // A failure here has the cause the list's read tells.
    loadTexts(QStringLiteral("Deutsch"), false);
    state.setIdleMinutes(0);
    m_captionTimer = m_clock.every(1000ms, [this] {
        Q_EMIT captionChanged(clockCaption());
        Q_EMIT doorTextChanged(doorText());
    });
    m_minuteTimer = m_clock.every(60000ms, [this] { minuteCheck(); });
    m_loaded = true;
}

void LoginPresenter::unload()
{
    m_tryTimer.reset();
    m_waitingTry = {};
    m_captionTimer.reset();
    m_minuteTimer.reset();
    m_loaded = false;
}

void LoginPresenter::readLanguages(bool tell)
{
    // Read beside the windows: a server that does not answer holds up neither the lock nor its keys.
    auto languages = std::make_shared<QStringList>();
    QPointer<LoginPresenter> self(this);
    m_session.engineCall([languages](WorkstationDataAccess& engine, const QString& db) {
        *languages = engine.getAvailableLanguages(db);
    }, [self, languages, tell](std::exception_ptr failure) {
        if (!self)
            return;
        if (failure) {
            self->languagesUnread(failure, tell);
            return;
        }
        self->m_languagesRead = true;
        self->m_languages = *languages;
        Q_EMIT self->languagesChanged();
    });
}

void LoginPresenter::languagesUnread(const std::exception_ptr& failure, bool tell)
{
    // An empty box would leave no language to choose: the one in use stays, and the list is read again with the
    // minute's check.
    if (m_languages.isEmpty()) {
        m_languages = QStringList{m_language};
        Q_EMIT languagesChanged();
    }
    if (tell)
        tellUnread(failure, QStringLiteral("MSG_LANGUAGES_UNREAD"));
}

void LoginPresenter::tellUnread(const std::exception_ptr& failure, const QString& whatFailedKey)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        const QString shown = m_session.engine().failureText(e, m_session.builtInText(whatFailedKey));
        m_screens.showError(ErrorRequest{shown, false, false, false}, [] {});
    } catch (...) {
    }
}

void LoginPresenter::chooseLanguage(const QString& language)
{
    loadTexts(language, true);
}

void LoginPresenter::loadTexts(const QString& language, bool tell)
{
    QPointer<LoginPresenter> self(this);
    m_session.loadLanguage(language, [self, language, tell](std::exception_ptr failure) {
        if (!self)
            return;
        // Texts that could not be read leave those in use, and the box shows their language again.
        if (!failure)
            self->m_language = language;
        else if (tell)
            self->tellUnread(failure, QStringLiteral("MSG_LANGUAGE_UNREAD"));
        Q_EMIT self->textsChanged();
    });
}

QString LoginPresenter::ownText(const char* key) const
{
    bool found = false;
    const QStringList& table = m_session.state().getLanguageTable();
    const QString text = captionFor(table, QLatin1String(key), &found);
    // A cafe database made before these texts has none for them: the English one an installation writes; without
    // a table read, the cafe's own language.
    if (!found || text.isEmpty())
        return engine::builtInText(QLatin1String(key), table.isEmpty());
    return text;
}

QString LoginPresenter::doorText() const
{
    const int wait = m_session.door().waitSeconds();
    if (wait <= 0)
        return QString();
    return ownText(wait == 1 ? "MSG_LOGIN_WAIT_1_SECOND" : "MSG_LOGIN_WAIT_SECONDS")
        .replace(QLatin1Char('$'), QString::number(wait));
}

void LoginPresenter::ok(const QString& userName, const QString& password)
{
    // While the door waits nothing is checked, so guessing goes no faster than the waits allow: the try waits
    // for the door (a later one takes its place).
    if (const int wait = m_session.door().waitSeconds(); wait > 0) {
        m_waitingTry = {userName, password};
        if (!m_tryTimer)
            m_tryTimer = m_clock.once(std::chrono::seconds(wait), [this] {
                const auto [user, typed] = m_waitingTry;
                m_waitingTry = {};
                m_tryTimer.reset();
                ok(user, typed);
            });
        Q_EMIT doorTextChanged(doorText());
        return;
    }
    if (userName == getAdminUserNameSetting() && getAdminPasswordSetting().isEmpty()) {
        m_screens.showMessage(MessageRequest{ownText(noStaffPasswordKey), true, false, QString()}, [](DialogAnswer) {});
        return;
    }
    if (staffDoorOpens(userName, password)) {
        m_session.door().opened();
        Q_EMIT doorTextChanged(QString());
        if (m_openOptions)
            m_openOptions();
        return;
    }
    // A login on its way keeps the busy pointer; a second OK meanwhile starts nothing.
    if (m_session.isLoginRunning())
        return;
    m_screens.setPointerBusy(true);
    m_session.doLogin(userName, password);
    if (!m_session.isLoginRunning())
        m_screens.setPointerBusy(false);
    Q_EMIT doorTextChanged(doorText());
}

QString LoginPresenter::clockCaption() const
{
    return versionTitle() + QLatin1Char(' ') + m_hostName + QLatin1Char(' ')
        + QLocale().toString(m_clock.now().time(), Regional::longTimeFormat());
}

void LoginPresenter::minuteCheck()
{
    m_session.setTopMost(ClientWindow::LoginWindow, true);
    if (!m_languagesRead)
        readLanguages(false);
    SessionState& state = m_session.state();
    state.setIdleMinutes(state.getIdleMinutes() + 1);
    if (state.getIdleMinutes() >= getBrowserCloseIdleTimeSetting()) {
        state.setIdleMinutes(0);
        if (getBrowserCloseOnIdleSetting())
            m_session.endAllBrowserInstances();
    }
    m_session.checkScheduledShutdown(false);
}

bool LoginPresenter::staffDoorOpens(const QString& userName, const QString& password)
{
    if (userName != getAdminUserNameSetting())
        return false;
    const QString stored = getAdminPasswordSetting();
    if (stored.isEmpty())
        return false;
    if (stored.startsWith(QLatin1String("$argon2")))
        return PasswordHash::verify(stored, password);
    return stored == password;
}

QPoint LoginPresenter::position(const QRect& screen, const QSize& window, bool center)
{
    if (center)
        return QPoint(screen.x() + (screen.width() - window.width()) / 2,
            screen.y() + (screen.height() - window.height()) / 2);
    return QPoint(screen.x() + screen.width() - window.width(), screen.y() + screen.height() - window.height());
}

} // namespace cafe::client
