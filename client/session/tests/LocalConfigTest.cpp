/*
 * Checks how the counter's special offers and client configuration reach the workstation and steer
 * the session there. A test writes the rows with setOffers and setConfig, has them copied into the
 * local database by copy() or by the client's start, sets the clock and then asks the session or
 * looks at the fake screens, printer and platform. A changed row is followed by a new copy or
 * start before the session is asked again. The later tests run whole logins, where pages, bookings
 * and the scheduled shut-down meet on the same clock.
 */
#include "client/session/tests/SessionFixture.h"

namespace cafe::client::test {
namespace {

// One day's offer. Both ends of the window belong to it, and the rate is the price of a minute:
// 0.10 takes a balance from 2.00 to 1.90 in 60 seconds.
struct Offer {
    QTime start;
    QTime end;
    double rate = 0;
    QString file;
    bool active = false;
};

struct Config {
    QString disclaimer;
    bool disclaimerActive = false;
    // In the text, $ stands for the base amount and § for the minutes it buys; it is used when
    // `standard` is off.
    QString rateDisplay = QStringLiteral("EUR $ = § minutes");
    double rateBase = 1;
    bool standard = true;
    QTime shutDownAt = QTime(22, 0);
    QString shutDownWarning = QStringLiteral("Shut-down in 5 minutes");
    bool shutDownActive = false;
    // The tests below expect 0 to log the workstation's session off and 2 to reboot.
    int shutDownOption = 1;
    bool bookCallsOnly = false;
};

// The counter's offers and client configuration, copied to the workstation by the client's start.
class LocalConfigTest : public ClientSessionTest {
protected:
    // Replaces the offers as a whole. The table gets one row with five columns for each of the
    // eight keys, and a day missing from `offers` is written as switched off, so nothing of an
    // earlier case stays. A key outside the list below is passed over without an error.
    void setOffers(const std::map<QString, Offer>& offers)
    {
        db().exec(QStringLiteral("DELETE FROM Tbl_SpecialOffers"));
        Row row;
        for (const char* day : {"EveryDay", "Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"}) {
            const QString d = QString::fromLatin1(day);
            const auto it = offers.find(d);
            const Offer o = it == offers.end() ? Offer{QTime(0, 0), QTime(0, 0), 0, QString(), false} : it->second;
            row.push_back({d + "SpecialOfferStart", o.start});
            row.push_back({d + "SpecialOfferEnd", o.end});
            row.push_back({d + "SpecialOfferRate", o.rate});
            row.push_back({d + "SpecialOfferFile", o.file});
            row.push_back({d + "SpecialOfferActive", o.active});
        }
        addRow(QStringLiteral("Tbl_SpecialOffers"), row);
    }

    void setConfig(const Config& c)
    {
        db().exec(QStringLiteral("DELETE FROM Tbl_ClientConfig"));
        addRow(QStringLiteral("Tbl_ClientConfig"),
            {{"DisclaimerPage", c.disclaimer}, {"DisclaimerPageActivate", c.disclaimerActive},
                {"RateDisplayString", c.rateDisplay}, {"RateDisplayBase", c.rateBase},
                {"RateDisplayOptionStandard", c.standard}, {"ShutDownAt", c.shutDownAt},
                {"ShutDownWarning", c.shutDownWarning}, {"ShutDownActivate", c.shutDownActive},
                {"ShutDownOption", c.shutDownOption}, {"BookCallsOnly", c.bookCallsOnly}});
    }

    void at(const QDateTime& time) { clock().set(time); }

    // What the start does before the copy, then the copy of the options window.
    void copy()
    {
        // The names of both databases have to be set first: the check for the local file and the
        // transfer depend on them.
        state().setDataBaseName(locator());
        session().setLocalDatabasePath();
        // Created only if missing, so a second copy in the same test goes into the database that
        // the first one filled, as on a workstation that starts again.
        if (!QFileInfo::exists(session().getLocalDatabasePath())) {
            QDir().mkpath(dataFolder());
            engine::Schema::createLocalDatabase(session().getLocalDatabasePath());
        }
        session().transferClientSettings();
    }
};
INSTANTIATE_TEST_SUITE_P(Local, LocalConfigTest, ::testing::Values(Database::Backend::SQLite), cafe::test::backendName);

// A real Monday, on which the "Mo" offers apply; six days later is the Sunday of the "So" case.
const QDate monday(2026, 3, 2);

TEST_P(LocalConfigTest, SpecialOfferWindows)
{
    // The first case has an every-day offer from 10 to 12 and a Monday offer from 14 to 16. At
    // 15:00 neither applies, as an every-day offer that is on shuts out the weekday's. The last
    // case shows that a window does not run over midnight: 22:00 to 2:00 does not apply at 23:00.
    struct Case {
        const char* name;
        std::map<QString, Offer> offers;
        QDateTime now;
        bool applies;
        double rate;
    } cases[] = {
        {"every-day offer on decides alone", {{"EveryDay", {QTime(10, 0), QTime(12, 0), 0.01, "", true}},
             {"Mo", {QTime(14, 0), QTime(16, 0), 0.02, "", true}}}, QDateTime(monday, QTime(15, 0)), false, 0},
        {"every-day offer inside", {{"EveryDay", {QTime(10, 0), QTime(12, 0), 0.01, "", true}}},
            QDateTime(monday, QTime(11, 0)), true, 0.01},
        {"weekday start included", {{"Mo", {QTime(14, 0), QTime(16, 0), 0.02, "", true}}},
            QDateTime(monday, QTime(14, 0, 0)), true, 0.02},
        {"weekday end included", {{"Mo", {QTime(14, 0), QTime(16, 0), 0.02, "", true}}},
            QDateTime(monday, QTime(16, 0, 0)), true, 0.02},
        {"one second after the end", {{"Mo", {QTime(14, 0), QTime(16, 0), 0.02, "", true}}},
            QDateTime(monday, QTime(16, 0, 1)), false, 0},
        {"another weekday's offer", {{"Di", {QTime(14, 0), QTime(16, 0), 0.02, "", true}}},
            QDateTime(monday, QTime(15, 0)), false, 0},
        {"Sunday's offer on a Sunday", {{"So", {QTime(14, 0), QTime(16, 0), 0.03, "", true}}},
            QDateTime(monday.addDays(6), QTime(15, 0)), true, 0.03},
        {"switched off", {{"Mo", {QTime(14, 0), QTime(16, 0), 0.02, "", false}}}, QDateTime(monday, QTime(15, 0)),
            false, 0},
        {"end before start never applies", {{"Mo", {QTime(22, 0), QTime(2, 0), 0.02, "", true}}},
            QDateTime(monday, QTime(23, 0)), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setOffers(c.offers);
        copy();
        at(c.now);
        EXPECT_EQ(session().isSpecialOfferActive(), c.applies);
        // The cases share one session, so the 0 expected right after a case at 0.02 shows that the
        // rate goes once its offer no longer applies.
        EXPECT_DOUBLE_EQ(session().getOfferRate(), c.rate);
    }
}

TEST_P(LocalConfigTest, OfferUnderATwelveHourLocaleAndWithoutALocalCopy)
{
    setOffers({{"Mo", {QTime(9, 0), QTime(13, 0), 0.02, "offer.html", true}}});
    copy();
    // Here 13:00 is written 1:00 PM. If the times were compared as local text, the end of the
    // window would sort before 12:30 and the offer would be lost.
    cafe::test::LocaleGuard english("en_US");
    at(QDateTime(monday, QTime(12, 30)));
    EXPECT_TRUE(session().isSpecialOfferActive());
    EXPECT_EQ(session().getOfferPage(), "offer.html");
    // No Local.mdb: no offer, the kept values stay.
    QFile::remove(session().getLocalDatabasePath());
    EXPECT_FALSE(session().isSpecialOfferActive());
    EXPECT_DOUBLE_EQ(session().getOfferRate(), 0.02);
    EXPECT_TRUE(session().getDisclaimerPage().isEmpty());
    EXPECT_FALSE(session().getBookCallsOnly());
    // A rate of 0 needs no configuration to be shown as free; for another rate the form is unknown
    // without the local copy, so the text stays empty.
    EXPECT_EQ(session().getLocalRateText(0), "Free");
    EXPECT_EQ(session().getLocalRateText(0.05), "");
}

TEST_P(LocalConfigTest, PriceTextInItsThreeForms)
{
    session().setLocalDatabasePath();
    copy(); // no configuration row: the standard form
    // 0.05 a minute times 60 is 3.00 an hour.
    EXPECT_EQ(session().getLocalRateText(0.05), Regional::currencyText(3.0) + "/h");

    Config c;
    setConfig(c);
    copy();
    EXPECT_EQ(session().getLocalRateText(0.05), Regional::currencyText(3.0) + "/h");
    // Fixes the written form itself, comma and currency sign, which a comparison with
    // Regional::currencyText alone would not notice changing.
    EXPECT_EQ(session().getLocalRateText(0.05), QStringLiteral("3,00 €/h"));

    c.standard = false;
    setConfig(c);
    copy();
    EXPECT_EQ(session().getLocalRateText(0), "Free");
    // The base of 1 divided by 0.04 a minute buys 25 minutes.
    EXPECT_EQ(session().getLocalRateText(0.04), "EUR 1 = 25 minutes");
    c.rateBase = 2.5;
    // With $ in it twice, the text shows that each one is replaced, and 2.5 that the amount is
    // written with a decimal comma.
    c.rateDisplay = QStringLiteral("$ gibt § Minuten, $!");
    setConfig(c);
    copy();
    EXPECT_EQ(session().getLocalRateText(0.4), "2,5 gibt 6 Minuten, 2,5!"); // 6.25 rounds to 6
}

TEST_P(LocalConfigTest, DisclaimerAndBookCallsOnly)
{
    Config c;
    c.disclaimer = QStringLiteral("rules.html");
    c.bookCallsOnly = true;
    setConfig(c);
    session().setLocalDatabasePath();
    copy();
    // The page is entered but not switched on, so the session gives none; the calls-only switch
    // does not depend on it.
    EXPECT_EQ(session().getDisclaimerPage(), "");
    EXPECT_TRUE(session().getBookCallsOnly());
    c.disclaimerActive = true;
    setConfig(c);
    copy();
    EXPECT_EQ(session().getDisclaimerPage(), "rules.html");
}

TEST_P(LocalConfigTest, LoginWaitsForTheDisclaimerAndTheOfferPageWhileTheTimersRun)
{
    Config c;
    c.disclaimer = QStringLiteral("rules.html");
    c.disclaimerActive = true;
    setConfig(c);
    // The session opens inside this window, so both the disclaimer and the offer page have to be
    // shown.
    setOffers({{"Mo", {QTime(17, 0), QTime(19, 0), 0.10, "offer.html", true}}});
    const qint64 account = addAccount(QStringLiteral("anna"), 2.00);
    startAndLogin(QStringLiteral("anna"));
    EXPECT_EQ(screens.pages, QStringList{"rules.html (modal)"});
    // The login stands still at the modal page: the printer's settings are applied only after the
    // last page is closed.
    EXPECT_TRUE(print.applied.isEmpty());
    clock().advance(60s); // the minute is booked while the page is open, at the offer's rate
    // One minute at the offer's 0.10 leaves 1.90; the account's own rate of 0.25 would leave 1.75.
    EXPECT_NEAR(amountOf(account), 1.90, 1e-9);
    // Closing the page lets the login go on to its next step, the offer page, which is modal again
    // and holds it a second time.
    screens.closeModal();
    // The tick came while the login waited before its offer step, so it showed the offer page once itself.
    EXPECT_EQ(screens.pages, (QStringList{"rules.html (modal)", "offer.html", "offer.html (modal)"}));
    EXPECT_TRUE(platform.events.count(QStringLiteral("showTaskBar")) == 0);
    screens.closeModal();
    EXPECT_TRUE(session().isOfferPageShown());
    EXPECT_EQ(print.applied.size(), 1);
    EXPECT_EQ(platform.events.last(), "showTaskBar");
    // The tick does not show the page again.
    clock().advance(60s);
    // Still the three pages from before: another minute of the running session adds none.
    EXPECT_EQ(screens.pages.size(), 3);
}

TEST_P(LocalConfigTest, SessionEndedWhileAModalPageIsOpenEndsTheLogin)
{
    Config c;
    c.disclaimer = QStringLiteral("rules.html");
    c.disclaimerActive = true;
    setConfig(c);
    // Pays for exactly one minute at the account's rate of 0.25.
    addAccount(QStringLiteral("anna"), 0.25);
    startAndLogin(QStringLiteral("anna"));
    clock().advance(60s); // the money runs out while the disclaimer is open
    EXPECT_FALSE(session().isSessionRunning());
    // The waiting login goes on here and has to notice that its session is gone. Otherwise it
    // would apply the printer's settings and show the task bar on a locked computer.
    screens.closeModal();
    EXPECT_TRUE(print.applied.isEmpty());
    EXPECT_EQ(platform.events.last(), "hideTaskBar");
}

TEST_P(LocalConfigTest, NoMoneyTestKeepsTheAccountsRateWhileACheaperOfferApplies)
{
    // Ends at 23:59:59 because a window cannot run over midnight; as the end is included, this
    // covers the whole day.
    setOffers({{"EveryDay", {QTime(0, 0), QTime(23, 59, 59), 0.05, "", true}}});
    const qint64 account = addAccount(QStringLiteral("anna"), 0.25);
    startAndLogin(QStringLiteral("anna"));
    // At the offer's 0.05 the balance would last five minutes. The test for money left goes by the
    // account's 0.25, so the session ends after the first.
    clock().advance(60s);
    EXPECT_DOUBLE_EQ(amountOf(account), 0.0);
    EXPECT_EQ(screens.messages, QStringList{"MSG_USER_LOGOUT_NO_MORE_MONEY"});
}

TEST_P(LocalConfigTest, ScheduledShutDownWarnsOnceAndShutsDownInTheWindow)
{
    // For 22:00 the warning comes during the minute 21:55 and the shut-down from 21:59:00 to
    // 22:01:59. Seconds do not count: 21:55:30 still warns, 22:02 is too late. The last four cases
    // put the time or the clock across midnight, where 23:59 has to count as one minute before
    // 0:00 and not as a day away.
    struct Case {
        QTime at;
        QTime now;
        bool warns;
        bool shutsDown;
    } cases[] = {
        {QTime(22, 0), QTime(21, 55, 30), true, false},
        {QTime(22, 0), QTime(21, 56), false, false},
        {QTime(22, 0), QTime(21, 58, 59), false, false},
        {QTime(22, 0), QTime(21, 59), false, true},
        {QTime(22, 0), QTime(22, 1, 59), false, true},
        {QTime(22, 0), QTime(22, 2), false, false},
        {QTime(0, 0), QTime(23, 55), true, false},
        {QTime(0, 0), QTime(23, 59), false, true},
        {QTime(0, 0), QTime(0, 1), false, true},
        {QTime(23, 59), QTime(0, 0), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.toString().toStdString() + " for " + c.at.toString().toStdString());
        Config config;
        config.shutDownActive = true;
        config.shutDownAt = c.at;
        config.shutDownOption = 2;
        setConfig(config);
        // The warning is shown once in a client's run, so each case needs a session of its own;
        // otherwise the first warning would silence the later ones.
        makeSession();
        session().setLocalDatabasePath();
        copy();
        screens.messages.clear();
        platform.events.clear();
        at(QDateTime(monday, c.now));
        session().checkScheduledShutdown(false);
        EXPECT_EQ(screens.messages.size(), c.warns ? 1 : 0);
        EXPECT_EQ(platform.events.contains(QStringLiteral("end:%1").arg(int(SessionEnd::Reboot))), c.shutsDown);
        if (c.warns) {
            EXPECT_EQ(screens.messages[0], "Shut-down in 5 minutes");
            session().checkScheduledShutdown(false);
            EXPECT_EQ(screens.messages.size(), 1); // once per run
        }
    }
}

TEST_P(LocalConfigTest, ScheduledShutDownLogsTheCustomerOutFirstAndNothingWhenSwitchedOff)
{
    Config config;
    // Falls into the five minutes below, but shutDownActive is still false, so the session has to
    // outlive it.
    config.shutDownAt = QTime(17, 35);
    setConfig(config);
    const qint64 account = addAccount(QStringLiteral("anna"), 10.00);
    startAndLogin(QStringLiteral("anna"));
    clock().advance(5min);
    EXPECT_TRUE(session().isSessionRunning());
    EXPECT_TRUE(screens.messages.isEmpty() || !screens.messages.contains("Shut-down in 5 minutes"));
    session().doLogout();

    config.shutDownActive = true;
    config.shutDownAt = QTime(17, 40);
    config.shutDownOption = 0;
    setConfig(config);
    // A new session stands for a client started again, whose start copies the changed
    // configuration.
    makeSession();
    platform.events.clear();
    startAndLogin(QStringLiteral("anna"));
    // The count goes on from the earlier login and log-out, so the shut-down is judged by its
    // increase.
    const int programEnds = platform.customerProgramEnds;
    clock().advance(5min); // the tick at 17:40 logs out, then logs the workstation's session off
    EXPECT_FALSE(session().isSessionRunning());
    EXPECT_GT(platform.customerProgramEnds, programEnds);
    // The customer must be logged out in the database before the workstation's session ends, or
    // the account would stay marked as in use.
    EXPECT_FALSE(loggedIn(account));
    EXPECT_TRUE(platform.events.contains(QStringLiteral("end:%1").arg(int(SessionEnd::LogOff))));
    EXPECT_TRUE(platform.events.contains(QStringLiteral("closeRunner")));
}

} // namespace
} // namespace cafe::client::test
