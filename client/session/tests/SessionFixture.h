/*
 * Lets tests drive a whole client session against a real database while its surroundings are
 * scripted. The fakes stand in for windows, telephone, printing and platform: they note what the
 * session asks of them and answer from fields a test sets beforehand. The fixture points settings,
 * registry record and data folder into a temporary folder, starts one manual clock for client and
 * engines, fills the tables a login needs and then builds the session on top. A test moves the
 * clock and compares the recorded calls with the rows in the database; makeSession replaces the
 * session to play a restart.
 */
#pragma once

#include "client/core/ClientSettings.h"
#include "client/session/ClientSession.h"
#include "common/RecordString.h"
#include "common/Regional.h"
#include "common/RegistryWriter.h"
#include "common/SettingsStore.h"
#include "engine/Registration.h"
#include "schema/Schema.h"
#include "schema/Translations.h"
#include "platform/PasswordHash.h"
#include "seatstore/Registration.h"
#include "testsupport/engine/EngineFixture.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"
#include "testsupport/PgTestCluster.h"

#include <QDir>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// GoogleTest finds this overload by argument-dependent lookup, so it must stand in QString's own
// namespace, the global one. Failed comparisons then print readable text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace cafe::client::test {

using namespace std::chrono_literals;
using cafe::test::ManualClock;

// The client's windows, recorded. Modal pages and error windows stay open until the test closes them; messages
// are answered with their default at once.
class FakeScreens : public ClientScreens {
public:
    // The calls that go through note(), in order. Setters such as setLockMessage or setUserLabels
    // leave no entry here, only their latest value in a field.
    QStringList events;
    QStringList messages;
    QList<ErrorRequest> errors;
    QStringList pages;
    // The closed callbacks of modal pages and modal errors, oldest first; closeModal() runs them
    // one by one.
    std::deque<std::function<void()>> openModals;
    UserLabels labels;
    // Written by setUserLabels and by setRemainingTimeLabel, so it holds whichever came last,
    // while labels keeps the text of the last full set.
    QString remainingLabel;
    QString caption;
    bool minimized = false;
    bool userWindowVisible = false;
    bool loginWindowVisible = false;
    bool blockerVisible = false;
    // Empty until the session has chosen a blocker mode, which tells "not asked" from "asked for
    // no pages".
    std::optional<bool> blockerPages;
    QString throwOn; // an event name whose call throws

    // The event is recorded before the throw, so a test still sees the failed call. throwOn
    // matches as a prefix: "page:" hits each page whatever its address, "show" hits showBlocker,
    // showLogin and showUser alike.
    void note(const QString& e)
    {
        events << e;
        if (!throwOn.isEmpty() && e.startsWith(throwOn))
            throw std::runtime_error("window failed");
    }

    // Here and in the show and hide calls below the field is set before note(), so it has its new
    // value even when throwOn makes the call fail.
    void setScreenBlockerMode(bool pages) override { blockerPages = pages; note(QStringLiteral("blockerMode")); }
    void showScreenBlocker() override { blockerVisible = true; note(QStringLiteral("showBlocker")); }
    void hideScreenBlocker() override { blockerVisible = false; note(QStringLiteral("hideBlocker")); }
    QString lockMessage;
    void setLockMessage(const QString& text) override { lockMessage = text; }
    void showLoginWindow() override { loginWindowVisible = true; note(QStringLiteral("showLogin")); }
    void hideLoginWindow() override { loginWindowVisible = false; note(QStringLiteral("hideLogin")); }
    void clearLoginPassword() override { note(QStringLiteral("clearPassword")); }
    void showUserWindow() override { userWindowVisible = true; note(QStringLiteral("showUser")); }
    void hideUserWindow() override { userWindowVisible = false; note(QStringLiteral("hideUser")); }
    void setUserFrameCaption(const QString& text) override { note(QStringLiteral("frame:") + text); }
    void setUserCaption(const QString& text) override { caption = text; }
    bool isUserWindowMinimized() override { return minimized; }
    void setUserLabels(const UserLabels& l) override { labels = l; remainingLabel = l.timeRemaining; }
    void setRemainingTimeLabel(const QString& text) override { remainingLabel = text; }
    void setLogoHighlighted(bool) override {}
    std::function<void()> onHidePhone; // the phone window's own close, where a test has one
    void hidePhoneWindow() override
    {
        note(QStringLiteral("hidePhone"));
        // Runs inside the session's own call and after the event is noted, so whatever the hook
        // sets off is recorded behind "hidePhone".
        if (onHidePhone)
            onHidePhone();
    }
    void hidePrefixList() override { note(QStringLiteral("hidePrefixList")); }
    void showPrefixList(const ResultTable& prefixes) override
    {
        note(QStringLiteral("prefixList:%1").arg(prefixes.rowCount()));
    }
    // A page that is not modal reports its closing before this call returns, so the session's
    // callback runs nested in the call that opened the page. A modal one leaves the callback in
    // openModals. If note() throws, the callback is neither run nor kept.
    void showPage(const QString& address, bool modal, std::function<void()> closed) override
    {
        pages << address + (modal ? QStringLiteral(" (modal)") : QString());
        note(QStringLiteral("page:") + address);
        if (modal)
            openModals.push_back(std::move(closed));
        else
            closed();
    }
    void showMessage(const MessageRequest& request, std::function<void(DialogAnswer)> answered) override
    {
        messages << request.messageKey;
        note(QStringLiteral("message:") + request.messageKey);
        // The answer arrives before showMessage returns. A default button of "CmdOK" gives Ok, and
        // any other name gives Cancel.
        answered(request.defaultButton == QLatin1String("CmdOK") ? DialogAnswer::Ok : DialogAnswer::Cancel);
    }
    void showError(const ErrorRequest& request, std::function<void()> closed) override
    {
        // The whole request is kept, so tests can check the text as well as the number of errors;
        // the callback is treated as in showPage.
        errors << request;
        note(QStringLiteral("error"));
        if (request.modal)
            openModals.push_back(std::move(closed));
        else
            closed();
    }
    void setTopMost(ClientWindow, bool) override {}
    void setPointerBusy(bool busy) override { note(busy ? QStringLiteral("busy") : QStringLiteral("normalPointer")); }

    // Closes the oldest open modal window.
    void closeModal()
    {
        // With nothing open this fails the test but leaves only this function; the calling test
        // runs on.
        ASSERT_FALSE(openModals.empty());
        // The callback is taken out of the queue before it runs, because it may open another modal
        // window and so add to the same queue.
        auto closed = std::move(openModals.front());
        openModals.pop_front();
        closed();
    }
};


// A telephone with a scripted pending cost per mode.
class CostTelephone : public ClientTelephone {
public:
    // The maps are read with operator[], so a mode the test never scripted costs 0, has a price of
    // 0 and does not book calls only.
    std::map<TelephoneMode, double> pending;
    std::map<TelephoneMode, bool> callsOnly;
    std::map<TelephoneMode, double> pricePerMinute;
    QStringList events;

    // Hands the cost out once: with 0.30 pending the first call returns 0.30 and the next 0,
    // unless the cost is put back.
    double takePendingCost(TelephoneMode m) override
    {
        const double c = pending[m];
        pending[m] = 0;
        return c;
    }
    double peekPendingCost(TelephoneMode m) override { return pending[m]; }
    // Adds instead of overwriting, so a cost that built up since the take is kept: 0.30 put back
    // onto 0.10 makes 0.40.
    void putBackPendingCost(TelephoneMode m, double c) override { pending[m] += c; }
    bool bookCallsOnly(TelephoneMode m) override { return callsOnly[m]; }
    double callPricePerMinute(TelephoneMode m) override { return pricePerMinute[m]; }
    // The flag is written as a number: "close:1" with a message, "close:0" without.
    void closeExternalProgram(bool withMessage) override { events << QStringLiteral("close:%1").arg(withMessage); }
    void processExternalCallFile() override { events << QStringLiteral("callFile"); }
    void externalSecondStep() override { events << QStringLiteral("externalStep"); }
    void ownSecondStep() override { events << QStringLiteral("ownStep"); }
    void hangUpExternal() override { events << QStringLiteral("hangUp"); }
    void resetCallState(TelephoneMode) override { events << QStringLiteral("reset"); }
};

// Records print management calls in one list. The unread and late-read cases carry a marker in
// front, which tells them from texts that were applied directly.
class FakePrint : public PrintControl {
public:
    QStringList applied;
    bool applyFails = false;
    void applyPrintManagement(const QString& text) override
    {
        // Recorded before the possible throw, so a failed attempt counts as an attempt.
        applied << text;
        if (applyFails)
            throw std::runtime_error("print control failed");
    }
    void printManagementUnread() override { applied << QStringLiteral("(unread)"); }
    void printManagementRead(const QString& text) override { applied << QStringLiteral("(read late) ") + text; }
};

// Plays the operating system: it records requests, answers them from the fields below and keeps a
// small process table that the find and terminate calls work on.
class FakePlatform : public SessionPlatform {
public:
    QStringList events;
    QList<QPair<QString, int>> policies;
    QList<QDateTime> clockSet;
    bool mayEnd = true;
    bool endAccepted = true;
    // Must equal the ComputerName of the row SetUp puts into Tbl_Computer, or the client has no
    // row of its own there.
    QString name = QStringLiteral("PC1");
    // Running "processes": pid -> (name, window)
    std::map<qint64, std::pair<QString, quint64>> processes;
    bool respawn = false; // a killed browser comes back at once
    // The pid the next respawned process gets. Pids a test enters itself belong below it, as a
    // respawn assigns by pid and would replace an entry already there.
    qint64 nextPid = 1000;

    // Each end of the customer's programs; a held one finishes when the test calls what it left in heldEnds.
    int customerProgramEnds = 0;
    int sessionBegins = 0; // each time the desktop user's programs may run again
    bool desktopStarts = true; // the answer to each session's start
    bool holdCustomerPrograms = false;
    bool putBack = true; // the answer of each end that is not held
    std::vector<std::function<void(bool)>> heldEnds;

    QString computerName() override { return name; }
    QString localIpAddress() override { return QStringLiteral("192.0.2.10"); }
    // The end is counted when it is asked for, not when it finishes. Held, its callback waits in
    // heldEnds and the test passes the result itself, so putBack plays no part; otherwise putBack
    // is reported before this call returns.
    void endCustomerPrograms(std::function<void(bool)> done) override
    {
        ++customerProgramEnds;
        if (holdCustomerPrograms)
            heldEnds.push_back(std::move(done));
        else if (done)
            done(putBack);
    }
    void customerSessionBegins(std::function<void(bool)> begun) override
    {
        ++sessionBegins;
        if (begun)
            begun(desktopStarts);
    }
    void startRunner() override { events << QStringLiteral("startRunner"); }
    void closeRunner() override { events << QStringLiteral("closeRunner"); }
    void setTaskBarVisible(bool visible) override { events << (visible ? QStringLiteral("showTaskBar") : QStringLiteral("hideTaskBar")); }
    void applyPolicyValue(const QString& valueName, int value) override { policies.append({valueName, value}); }
    // The number in the event is the value of the SessionEnd enumerator. endSession notes the same
    // number under "end:", so a test can match the question with the act.
    bool maySessionEnd(SessionEnd how) override
    {
        events << QStringLiteral("may:%1").arg(int(how));
        return mayEnd;
    }
    bool endSession(SessionEnd how) override
    {
        events << QStringLiteral("end:%1").arg(int(how));
        return endAccepted;
    }
    // Only notes the time asked for. The manual clock does not move, so the session's own time
    // stays under the test's control.
    bool setSystemDateTime(const QDateTime& time) override
    {
        clockSet << time;
        return true;
    }
    void quit() override { events << QStringLiteral("quit"); }
    qint64 findProcessByName(const QString& exe) override
    {
        // Names compare without regard to case and an empty name matches nothing. The map is
        // ordered by pid, so the lowest pid wins among processes of the same name; 0 means none.
        for (const auto& [pid, p] : processes)
            if (!exe.isEmpty() && p.first.compare(exe, Qt::CaseInsensitive) == 0)
                return pid;
        return 0;
    }
    quint64 findTopWindowOfProcess(qint64 pid) override
    {
        auto it = processes.find(pid);
        // 0 stands for an unknown pid and equally for a process entered without a window.
        return it == processes.end() ? 0 : it->second.second;
    }
    bool terminateProcessOfWindow(quint64 window) override
    {
        for (auto it = processes.begin(); it != processes.end(); ++it)
            if (it->second.second == window) {
                events << QStringLiteral("killWindow:%1").arg(window);
                // end() erases the entry and so invalidates the iterator; the loop must be left
                // right after it.
                end(it);
                return true;
            }
        return false;
    }
    bool terminateProcess(qint64 pid) override
    {
        auto it = processes.find(pid);
        if (it == processes.end())
            return false;
        events << QStringLiteral("killPid:%1").arg(pid);
        end(it);
        return true;
    }

private:
    void end(std::map<qint64, std::pair<QString, quint64>>::iterator it)
    {
        // Copied first, since erase destroys the entry. With respawn the same name and window
        // return under a new pid: 42 is killed and 1000 appears, so a search by name still
        // succeeds while terminateProcess(42) now fails.
        auto p = it->second;
        processes.erase(it);
        if (respawn)
            processes[nextPid++] = p;
    }
};

// The client against a real cafe database: settings, registry record and data folder in a temporary folder, the
// engines' clock and the client's one and the same manual clock.
class ClientSessionTest : public cafe::test::EngineTest {
protected:
    static QDateTime startTime() { return QDateTime(QDate(2026, 3, 2), QTime(17, 30, 0)); } // a Monday

    void SetUp() override
    {
        EngineTest::SetUp();
        // Both engines are registered, so a test can change over with setUseSQLServerSetting and
        // needs no further preparation.
        KolmDataEngine::registerClasses();
        KolmSeatStore::registerClasses();
        ASSERT_TRUE(m_dir.isValid());
        // The folders are redirected before the first setting is written below, so the test's
        // database name lands in the temporary folder.
        SettingsStore::setRootFolder(m_dir.filePath(QStringLiteral("config")));
        RegistryStore::setFolder(m_dir.filePath(QStringLiteral("registry")));
        setClientDataFolder(m_dir.filePath(QStringLiteral("data")));
        m_clock.emplace(startTime());
        // The scope refers to the clock and so is made after it; TearDown ends them the other way
        // round.
        m_clockScope.emplace(*m_clock);
        setDataBaseNameSetting(locator());
        insertRow(QStringLiteral("Tbl_Computer"), {{"ComputerName", QStringLiteral("PC1")}, {"Enabled", true}});
        setRate(0.02, 0.05, 0.03);
        // Comes last because the session takes the clock and the data folder set up above. It is
        // not started: a test may still change settings before it calls Main().
        makeSession();
    }

    // Also runs when an assertion stopped SetUp halfway, hence the check for a session. The
    // session goes first, as it uses the clock and the folders released after it.
    void TearDown() override
    {
        // A move a phase table forbids is a fault of the client, whatever the test looked at.
        if (m_session) {
            EXPECT_EQ(m_session->faults(), 0);
        }
        m_session.reset();
        m_clockScope.reset();
        m_clock.reset();
        // These folders are set for the whole process and outlive the fixture, while m_dir deletes
        // its folder; the next test must not inherit the paths.
        setClientDataFolder(QString());
        RegistryStore::setFolder(QString());
        SettingsStore::setRootFolder(QString());
        EngineTest::TearDown();
    }

    // Replaces the session as a client restart would: fakes, clock, database and folders carry
    // over. The old session's faults are checked first, since they vanish with it. A telephone
    // passed here counts for this session only, whereas printControl and engineCalls are read from
    // the members at each call and stay until the test changes them.
    void makeSession(ClientTelephone* telephone = nullptr)
    {
        if (m_session) {
            EXPECT_EQ(m_session->faults(), 0);
        }
        m_session.reset();
        m_session.emplace(
            ClientServices{*m_clock, screens, telephone ? *telephone : m_noPhone, printControl ? *printControl : print,
                platform, engineCalls},
            clientDataFolder());
    }

    ClientSession& session() { return *m_session; }
    SessionState& state() { return m_session->state(); }
    ManualClock& clock() { return *m_clock; }
    QString dataFolder() const { return m_dir.filePath(QStringLiteral("data")); }

    void setRate(double minRate, double maxRate, double current)
    {
        // Clears the table first, so just one rate row exists however often a test calls this.
        db().exec(QStringLiteral("DELETE FROM Tbl_Rate"));
        addRow(QStringLiteral("Tbl_Rate"), {{"MinRate", minRate}, {"MaxRate", maxRate}, {"CurrentRate", current},
                                               {"WaitForRecalcAfterLogin", 1}, {"DynamicMode", QStringLiteral("LINEAR")}});
    }

    // Returns the new row's ID, which amountOf, loggedIn and counterLogout take. With the default
    // rate of 0.25 a booked minute turns 5.00 into 4.75.
    qint64 addAccount(const QString& user, double amount, const QString& type = QStringLiteral("FLAT"), double rate = 0.25,
        const QVariant& expiring = QVariant())
    {
        // The password is stored hashed; startAndLogin types the same plain text, so accounts made
        // here can log in through it.
        Row row{{"UserName", user}, {"PassWord", PasswordHash::hash(QStringLiteral("Geheim"))}, {"AccountAmount", amount},
            {"UserID", 0}, {"AccountType", type}, {"CurrentRate", rate}, {"Enabled", true}, {"AllowPhoneCalls", true}};
        // Without a date the column is left out of the insert altogether and gets whatever the
        // table gives it.
        if (expiring.isValid())
            row.push_back({"DateExpiring", expiring});
        return insertRow(QStringLiteral("Tbl_Accounts"), row);
    }

    double amountOf(qint64 account)
    {
        // Read from the table through the fixture's connection, not from the client's state, so a
        // booking counts only once it is in the database.
        return db().scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts WHERE ID = ?"), {account}).toDouble();
    }
    bool loggedIn(qint64 account)
    {
        return db().scalar(QStringLiteral("SELECT LoggedIn FROM Tbl_Accounts WHERE ID = ?"), {account}).toBool();
    }
    // Ends the session at the counter.
    void counterLogout(qint64 account)
    {
        // Changes the row behind the client's back; the running session is not told and can learn
        // of it only from the database.
        db().exec(QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = ? WHERE ID = ?"), {false, account});
    }

    // The text the client shows when the server's silence ended a session: no language table was read, so in
    // the cafe's own language.
    static QString serverNotAnsweringText() { return engine::builtInText(QStringLiteral("MSG_SERVER_NOT_ANSWERING"), true); }
    static QString outOfOrderText() { return engine::builtInText(QStringLiteral("MSG_OUT_OF_ORDER"), true); }

    // Starts the client and logs the account in.
    void startAndLogin(const QString& user)
    {
        // Main() has to come before the login. Success is not checked here, so tests that depend
        // on a session assert isSessionRunning() themselves.
        session().Main();
        session().doLogin(user, QStringLiteral("Geheim"));
    }

    // Makes every engine call fail (the database unreachable) or work again.
    void breakDatabase(bool broken)
    {
        // Only the name in the session's state changes, to a file in a folder that does not exist.
        // The fixture's own connection keeps working, so rows can be read while the client is cut
        // off.
        state().setDataBaseName(broken ? m_dir.filePath(QStringLiteral("missing/Cafe.db")) : locator());
    }

    // The fakes survive makeSession, and so do their records. A test that wants a blank page for a
    // new session assigns a fresh FakeScreens before making it.
    FakeScreens screens;
    FakePrint print;
    // Where the next session made controls print jobs; none: the recording fake above.
    PrintControl* printControl = nullptr;
    FakePlatform platform;
    // Where the next session made waits on the database; none: right where it is asked.
    EngineCalls* engineCalls = nullptr;

private:
    // Members are destroyed in reverse order, so even without TearDown the session would go before
    // the telephone, the clock scope and the clock it uses, and the folder last.
    QTemporaryDir m_dir;
    std::optional<ManualClock> m_clock;
    std::optional<CurrentClockScope> m_clockScope;
    NoTelephone m_noPhone;
    std::optional<ClientSession> m_session;
};

} // namespace cafe::client::test
