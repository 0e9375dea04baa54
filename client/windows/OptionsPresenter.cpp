/*
 * Fills an OptionsValues from the stored settings for display and writes an edited one back, and
 * carries out the actions offered beside it: testing a connection, transferring settings, showing
 * versions, ending the client. renderSettings and saveSettings are the two halves of one round
 * trip, so a field changed in one needs its counterpart in the other. ok and terminate both save
 * through saveSettings. Work whose answer comes later goes through callbacks that hold copies,
 * shared results or the screens, which can outlast the call that started it.
 */
#include "client/windows/OptionsPresenter.h"

#include "client/core/ClientSettings.h"
#include "client/core/CvbTAPILine.h"
#include "client/windows/ClientTexts.h"
#include "client/windows/Guarded.h"
#include "common/Regional.h"
#include "platform/DbLocator.h"
#include "platform/ObjectFactory.h"
#include "platform/PasswordHash.h"
#include "platform/telephony/LineProvider.h"

#include <algorithm>

#include <cmath>
#include <limits>
#include <memory>

namespace cafe::client {

using namespace std::chrono_literals;

namespace {

void tell(ClientScreens& screens, const QString& text)
{
    // The answer callback is empty because nothing waits for these messages; the caller goes on at
    // once.
    passOver([&] { screens.showMessage(MessageRequest{text, true, false, QString()}, [](DialogAnswer) {}); });
}

// An engine that cannot be made, or that throws when asked, gives an empty text, so versionText
// still shows the other parts.
QString engineVersion(const QString& progId)
{
    try {
        auto engine = ObjectFactory::createWorkstationDataAccess(progId);
        return engine ? engine->getVersion() : QString();
    } catch (...) {
        return {};
    }
}

} // namespace

// lines may be null and launcher may be empty: telephonyProviders then lists nothing and viewLog
// does nothing.
OptionsPresenter::OptionsPresenter(ClientSession& session, ClientScreens& screens, Clock& clock, Prompter& prompter,
    LineProvider* lines, Launcher launcher, QObject* parent)
    : QObject(parent), m_session(session), m_screens(screens), m_clock(clock), m_prompter(prompter), m_lines(lines),
      m_launcher(std::move(launcher))
{
}

OptionsPresenter::~OptionsPresenter() = default;

// The admin password is not filled in here. saveSettings takes an empty password as "keep the
// stored one", so values shown and saved untouched do not change it.
OptionsValues OptionsPresenter::renderSettings() const
{
    OptionsValues v;
    // Shown to the staff on the customer's screen: never with its password.
    v.dataBase = maskedLocator(getDataBaseNameSetting());
    v.adminUserName = getAdminUserNameSetting();
    // Any value but 0 counts as on here, while the five "no" settings below are on only at exactly
    // 1. A stored 2 there shows as off and is written back as 0 by the next save.
    v.useSQLServer = getUseSQLServerSetting() != 0;
    v.callInfoFile = getIPCallFileSetting();
    v.enableIPTelephony = getIPCallEnableSetting();
    v.logCalls = getIPCallLogSetting();
    v.callLogFile = getIPCallLogFileNameSetting();
    v.browserName = getBrowserWindowNameSetting();
    // The clamp acts on what is shown, and saving stores what is shown: a stored 0 appears as 1
    // and a stored 40 as 15, and an untouched save then writes that number.
    v.idleTime = std::clamp(getBrowserCloseIdleTimeSetting(), 1, 15);
    v.endBrowserOnIdle = getBrowserCloseOnIdleSetting();
    v.useZorvane = getUseZorvaneAsTelClientSetting();
    v.telephonyProvider = getTelephonyProviderSetting();
    v.centerOnScreen = getLoginCenterScreenSetting();
    v.serverDelay = Regional::integerText(getTelephonyServerDelaySetting());
    v.noChangePassword = getNoChangePasswordSetting() == 1;
    v.noLockComputer = getNoLockComputerSetting() == 1;
    v.noLogoff = getNoLogoffSetting() == 1;
    v.noShutDown = getNoShutDownSetting() == 1;
    v.noTaskManager = getNoTaskManagerSetting() == 1;
    return v;
}

// Opens the line object with a wide version range, then a narrower one, and lists the names of the
// lines that negotiated a version.
QStringList OptionsPresenter::telephonyProviders()
{
    QStringList names;
    if (!m_lines)
        return names;
    passOver([&] {
        // Asked after each failed Create, as the counts are read at the time of the call: no lines
        // and no error ends the search quietly with an empty list.
        CvbTAPILine line(*m_lines);
        // A workstation without a telephone line lists none; only a line object that cannot be made is an error.
        const auto noLine = [&line] { return line.numLines() == 0 && line.LastError() == 0; };
        line.setLowAPI(0x00010003);
        line.setHiAPI(0x00030000);
        bool created = line.Create();
        if (!created && noLine())
            return;
        // The second try keeps the lower bound of 1.3 and brings the upper one down from 3.0 to
        // 1.4.
        if (!created) {
            line.setLowAPI(0x00010003);
            line.setHiAPI(0x00010004);
            created = line.Create();
            if (!created && noLine())
                return;
        }
        if (!created) {
            m_prompter.tell(QStringLiteral("Failed to negotiate TAPI version! Critical Error!"), versionTitle(),
                Icon::Critical);
            return;
        }
        for (qint32 id = 0; id < line.numLines(); ++id) {
            passOver([&] {
                line.setCurrentLineID(id);
                if (line.NegotiatedAPIVersion() != 0)
                    names << line.LineName();
            });
        }
    });
    return names;
}

void OptionsPresenter::saveSettings(const OptionsValues& v)
{
    QString dataBase = v.dataBase;
    // The stored locator is needed to resolve the typed one, so this runs before the next step
    // overwrites it.
    passOver([&] { dataBase = typedLocator(v.dataBase, getDataBaseNameSetting()); });
    passOver([&] { setDataBaseNameSetting(dataBase); });
    passOver([&] { setAdminUserNameSetting(v.adminUserName); });
    passOver([&] {
        // An empty box keeps the stored password; one still in the clear is replaced by its hash.
        if (!v.adminPassword.isEmpty()) {
            setAdminPasswordSetting(PasswordHash::hash(v.adminPassword));
            return;
        }
        const QString stored = getAdminPasswordSetting();
        // A text that already opens with "$argon2" is left alone; hashing it again would make a
        // hash of the hash, and the staff's password would no longer match.
        if (!stored.isEmpty() && !stored.startsWith(QLatin1String("$argon2")))
            setAdminPasswordSetting(PasswordHash::hash(stored));
    });
    // Written before the session gets the database name below, so the engine choice is already the
    // new one by then.
    passOver([&] { setUseSQLServerSetting(v.useSQLServer ? 1 : 0); });
    // The next engine call opens the database saved with the engine that goes with it, not the one of the start.
    passOver([&] { m_session.state().setDataBaseName(dataBase); });
    passOver([&] { setIPCallFileSetting(v.callInfoFile); });
    passOver([&] { setIPCallEnableSetting(v.enableIPTelephony); });
    passOver([&] { setIPCallLogSetting(v.logCalls); });
    passOver([&] { setIPCallLogFileNameSetting(v.callLogFile); });
    passOver([&] { setBrowserWindowNameSetting(v.browserName); });
    passOver([&] { setBrowserCloseIdleTimeSetting(v.idleTime); });
    passOver([&] { setBrowserCloseOnIdleSetting(v.endBrowserOnIdle); });
    passOver([&] { setUseZorvaneAsTelClientSetting(v.useZorvane); });
    passOver([&] { setTelephonyProviderSetting(v.telephonyProvider); });
    passOver([&] { setLoginCenterScreenSetting(v.centerOnScreen); });
    passOver([&] {
        // A field that holds no whole number saves nothing and keeps the old value.
        bool ok = false;
        const double delay = Regional::parseNumber(v.serverDelay.trimmed(), &ok);
        // The bounds keep the cast to qint32 defined: 3000000000 or an infinite value is not
        // stored. Halves go to the even neighbour, so 2.5 is stored as 2 and 3.5 as 4.
        if (ok && std::isfinite(delay) && std::abs(delay) <= std::numeric_limits<qint32>::max())
            setTelephonyServerDelaySetting(qint32(Regional::roundHalfEven(delay, 0)));
    });
    passOver([&] { setNoChangePasswordSetting(v.noChangePassword ? 1 : 0); });
    passOver([&] { setNoLockComputerSetting(v.noLockComputer ? 1 : 0); });
    passOver([&] { setNoLogoffSetting(v.noLogoff ? 1 : 0); });
    passOver([&] { setNoShutDownSetting(v.noShutDown ? 1 : 0); });
    passOver([&] { setNoTaskManagerSetting(v.noTaskManager ? 1 : 0); });
    // The lock is released and taken again only after the settings above have been written.
    passOver([&] { m_session.unlockWorkstation(); });
    passOver([&] { m_session.lockWorkstation(); });
}

// An empty database name is refused before anything is saved. True means that this test was
// passed; it does not report on the single writes.
bool OptionsPresenter::ok(const OptionsValues& values, const std::function<void()>& clearLoginBoxes)
{
    if (values.dataBase.isEmpty()) {
        tell(m_screens, QStringLiteral("Warning: You must set the Database, otherwise the Client Program will not work."));
        return false;
    }
    saveSettings(values);
    m_session.state().setIdleMinutes(0);
    if (clearLoginBoxes)
        passOver(clearLoginBoxes);
    return true;
}

void OptionsPresenter::terminate(const OptionsValues& values)
{
    // The callback keeps its own copy of the values, since the caller's may be gone when the
    // answer comes. Saving comes before the client is ended.
    m_terminate.ask(m_screens,
        MessageRequest{
            QStringLiteral("Are you sure you want to Terminate Zorvane Client?"), true, true, QStringLiteral("cmdCancel")},
        [this, kept = values] {
            saveSettings(kept);
            passOver([&] { m_session.terminateClient(false, 0); });
        });
}

void OptionsPresenter::testConnection(const QString& dataBase, bool useSQLServer)
{
    // The engine the box names, as OK will save it together with the database: saving the box alone would pair
    // the next login's engine with the old database. Tried beside the windows; the answer comes as a message.
    const QString progId =
        QString::fromLatin1(useSQLServer ? ClientEngine::SeatStoreProgId : ClientEngine::DataEngineProgId);
    // Resolved here, before the job starts, so the job works on its own copies and reads no
    // settings.
    QString locator;
    passOver([&] { locator = typedLocator(dataBase, getDataBaseNameSetting()); });
    // Shared by the job and the callback, which both run on after this function's locals are gone.
    auto succeeded = std::make_shared<bool>(false);
    m_session.calls().run([succeeded, progId, locator] {
        try {
            ObjectFactory::createWorkstationDataAccess(progId)->TestConnection(locator);
            *succeeded = true;
        } catch (...) {
            *succeeded = false;
        }
    }, [&screens = m_screens, succeeded] {
        tell(screens, *succeeded ? QStringLiteral("Test Connection Succeded") : QStringLiteral("Test Connection Failed"));
    });
}

void OptionsPresenter::transferData()
{
    // The pointer is the screens', which outlive this window: it goes back even when the window closed meanwhile.
    passOver([&] { m_screens.setPointerBusy(true); });
    // The pointer is set busy before the transfer starts; in the other order a transfer that
    // finished at once would leave it busy.
    passOver([&] {
        m_session.transferClientSettings([&screens = m_screens] { passOver([&] { screens.setPointerBusy(false); }); });
    });
}

// The client's own version comes first, then the data engine's and the seat store's, with a blank
// line between them.
QString OptionsPresenter::versionText() const
{
    const QString seatStore = engineVersion(QString::fromLatin1(ClientEngine::SeatStoreProgId));
    const QString dataEngine = engineVersion(QString::fromLatin1(ClientEngine::DataEngineProgId));
    const QString lines = QStringLiteral("\r\n\r\n");
    return clientVersionText() + lines + dataEngine + lines + seatStore;
}

void OptionsPresenter::versionInfo()
{
    tell(m_screens, versionText());
}

// Opens the stored log file name; one typed into the options but not yet saved is not used.
void OptionsPresenter::viewLog()
{
    // The desktop's viewer gets the path as one argument.
    const QString path = getIPCallLogFileNameSetting();
    if (m_launcher)
        passOver([&] { m_launcher(QStringLiteral("xdg-open"), {path}); });
}

void OptionsPresenter::showPassword()
{
    // The flag changes before the signal goes out, here and in the timer, so a slot that reads it
    // finds the new state. The password is hidden again after three seconds.
    m_passwordShown = true;
    Q_EMIT passwordShownChanged(true);
    m_passwordTimer = m_clock.once(3000ms, [this] {
        m_passwordShown = false;
        Q_EMIT passwordShownChanged(false);
    });
}

// Passes on the prompter's answer and stores nothing; a chosen file reaches the settings only
// through saveSettings.
std::optional<QString> OptionsPresenter::browse(const QString& current) const
{
    return m_prompter.askOpenFile(QString(), QString(), current);
}

void OptionsPresenter::endBrowsers()
{
    passOver([&] { m_session.endAllBrowserInstances(); });
}

void OptionsPresenter::shutDown(int mode)
{
    passOver([&] { m_session.shutdownWindows(mode); });
}

} // namespace cafe::client
