/*
 * Checks how AdminSettings turns typed values into stored texts and back: defaults for absent
 * keys, the error numbers 10 and 20, the German number form, and the permissions of the settings
 * file. Each test works in its own temporary folder, which SetUp makes the root of the
 * process-wide SettingsStore before a reader or writer runs. The helpers store and stored go to
 * SettingsStore directly, so a test can check one direction of AdminSettings without relying on
 * the other. errorOf turns a raised EngineError into its number, which lets long tables of readers
 * and writers share one loop.
 */
#include "admin/core/AdminSettings.h"
#include "common/SettingsStore.h"
#include "platform/EngineError.h"
#include "testsupport/LocaleGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace cafe::admin {
namespace {

// Google Test builds a new fixture object for each test, so each one starts with an empty folder
// and no setting carries over from one test to the next.
class SettingsTest : public ::testing::Test {
protected:
    // The root is static state of SettingsStore. Without this call the tests would read and write
    // whatever folder was set before.
    void SetUp() override { SettingsStore::setRootFolder(m_dir.path()); }
    // Runs before the members are destroyed, so the store has let go of the folder by the time
    // QTemporaryDir removes it.
    void TearDown() override { SettingsStore::setRootFolder(QString()); }

    // Puts a raw text under a key without going through an AdminSettings writer, which is how
    // texts such as "abc" or an empty one get into the store. A failed ASSERT leaves this helper
    // but not the calling test, which then goes on with the old value.
    static void store(const char* section, const char* key, const QString& text)
    {
        ASSERT_TRUE(SettingsStore::saveSetting(QStringLiteral("Zorvane"), QLatin1String(section), QLatin1String(key), text));
    }
    // The fallback "<absent>" keeps a missing key apart from a key stored with an empty text; an
    // empty fallback would make the two look alike.
    static QString stored(const char* section, const char* key)
    {
        return SettingsStore::readSetting(QStringLiteral("Zorvane"), QLatin1String(section), QLatin1String(key),
            QStringLiteral("<absent>"));
    }
    // The number of the error the call raises, 0 when none.
    static int errorOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const EngineError& e) {
            // The text is tied to the number, for writers too: a writer that raises 10 must carry
            // the not-set text, while 20 must carry the not-saved text. An exception of another
            // type is not caught here and fails the test.
            EXPECT_EQ(e.text(), e.number() == 10 ? AdminSettings::notSetText() : AdminSettings::notSavedText());
            return e.number();
        }
        return 0;
    }

    QTemporaryDir m_dir;
    // Fixes the regional form for the whole test: with de_DE the value 1.5 is stored as "1,5".
    // Under a locale with a decimal point the expected texts below would not match.
    cafe::test::LocaleGuard m_locale{"de_DE"};
};

TEST_F(SettingsTest, AnEmptyStoreGivesTheDefaultsAndMissingConnectionSettingsRaise10)
{
    // The database name and the server name have no default to fall back on, so reading them from
    // an empty store is an error, unlike the settings that follow.
    EXPECT_EQ(errorOf([] { AdminSettings::readDataBaseName(); }), 10);
    EXPECT_EQ(errorOf([] { AdminSettings::readServerName(); }), 10);
    EXPECT_EQ(AdminSettings::readTimerInterval(), 60000);
    EXPECT_TRUE(AdminSettings::readBeepOnNewOrder());
    EXPECT_EQ(AdminSettings::readBACKCOLOR(), QStringLiteral("&H00000000&"));
    EXPECT_EQ(AdminSettings::readDefaultPassword(), QStringLiteral("Eintritt"));
    EXPECT_EQ(AdminSettings::readTouristAccountSeed(), QStringLiteral("Tourist"));
    EXPECT_EQ(AdminSettings::readRandomAccountSeed(), QStringLiteral("Guest"));
    EXPECT_TRUE(AdminSettings::readUseUserFirstLastname());
    EXPECT_EQ(AdminSettings::readAccountSeparator(), QStringLiteral("."));
    EXPECT_TRUE(AdminSettings::readAlwaysNewAccount());
    EXPECT_EQ(AdminSettings::readMinimumTimeAmount(), 30.0);
    EXPECT_FALSE(AdminSettings::readActivate8ChrRandomTouristUserName());
    EXPECT_EQ(AdminSettings::readTouristAccountAlwaysFlatRate(), 0);
    EXPECT_FALSE(AdminSettings::readTouristLowerCase());
    EXPECT_EQ(AdminSettings::readUpdateLoadInterval(), 0);
    EXPECT_FALSE(AdminSettings::readBalanceDelete());
    EXPECT_EQ(AdminSettings::readWarnForLowStockItem(), 10);
    EXPECT_EQ(AdminSettings::readTouristAccountExpiryDays(), 30);
    EXPECT_EQ(AdminSettings::readRandomPWDLength(), 6);
    // A null QString equals an empty one in Qt, so these three checks accept either and do not
    // tell them apart.
    EXPECT_EQ(AdminSettings::readTouristInfoHeader(), QString());
    EXPECT_EQ(AdminSettings::readTouristInfoFooter(), QString());
    EXPECT_EQ(AdminSettings::readTicketPrinter(), QString());
    EXPECT_EQ(AdminSettings::readDefaultPaymentMode(), QStringLiteral("Account"));
    EXPECT_EQ(AdminSettings::readLastPayments(), 50);
}

TEST_F(SettingsTest, AnEmptyConnectionSettingCountsAsMissing)
{
    // The key exists here but holds no text. A reader that asked just whether the key is there
    // would return an empty name instead of raising 10.
    store("DataBase", "DataBaseName", QString());
    store("RemoteServer", "ServerName", QString());
    EXPECT_EQ(errorOf([] { AdminSettings::readDataBaseName(); }), 10);
    EXPECT_EQ(errorOf([] { AdminSettings::readServerName(); }), 10);
    // A later write replaces the empty text, so the error lasts no longer than the missing value
    // does.
    AdminSettings::writeDataBaseName(QStringLiteral("/srv/cafe/Cafe.db"));
    EXPECT_EQ(AdminSettings::readDataBaseName(), QStringLiteral("/srv/cafe/Cafe.db"));
}

// A text that does not convert: the strict readers raise 10, the lenient ones give zero or False.
TEST_F(SettingsTest, UnconvertibleTextsRaise10OrGiveZeroKeyByKey)
{
    // One row per key. QVariant lets readers returning whole numbers, fractions and truth values
    // share one table; rows that expect an error leave the lenient value unset, since it is not
    // looked at.
    struct Case {
        const char* section;
        const char* key;
        std::function<QVariant()> read;
        int error;        // 10, or 0 when the reader gives `lenient`
        QVariant lenient;
    };
    // The readers are wrapped in lambdas so that they run inside the loop, after "abc" was stored.
    // Called while the table is built, they would see an empty store and give their defaults.
    const std::vector<Case> cases = {
        {"Orders", "TimerInterval", [] { return QVariant(AdminSettings::readTimerInterval()); }, 10, {}},
        {"Orders", "BeepOnNewOrder", [] { return QVariant(AdminSettings::readBeepOnNewOrder()); }, 10, {}},
        {"Accounts", "UseUserFirstLastname", [] { return QVariant(AdminSettings::readUseUserFirstLastname()); }, 10, {}},
        {"Accounts", "AlwaysNewAccount", [] { return QVariant(AdminSettings::readAlwaysNewAccount()); }, 10, {}},
        {"Accounts", "MinimumTimeAmount", [] { return QVariant(AdminSettings::readMinimumTimeAmount()); }, 10, {}},
        {"Utilities", "UpdateLoadInterval", [] { return QVariant(AdminSettings::readUpdateLoadInterval()); }, 10, {}},
        {"Utilities", "BalanceDelete", [] { return QVariant(AdminSettings::readBalanceDelete()); }, 10, {}},
        {"WareHouse", "WarnForLowStockItem", [] { return QVariant(AdminSettings::readWarnForLowStockItem()); }, 10, {}},
        {"Payments", "LastPayments", [] { return QVariant(AdminSettings::readLastPayments()); }, 0, 0},
        {"General", "TouristAccountExpiryDays", [] { return QVariant(AdminSettings::readTouristAccountExpiryDays()); }, 0, 0},
        {"General", "RandomPWDLength", [] { return QVariant(AdminSettings::readRandomPWDLength()); }, 0, 0},
        {"Accounts", "TouristAccountAlwaysFlatRate", [] { return QVariant(AdminSettings::readTouristAccountAlwaysFlatRate()); }, 0, 0},
        {"Accounts", "Activate8ChrRandomTouristUserName", [] { return QVariant(AdminSettings::readActivate8ChrRandomTouristUserName()); }, 0, false},
        {"Accounts", "TouristLowerCase", [] { return QVariant(AdminSettings::readTouristLowerCase()); }, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        store(c.section, c.key, QStringLiteral("abc"));
        if (c.error) {
            // The value read is dropped because the error number alone counts here. In the other
            // branch the reader is called without errorOf, so an unexpected EngineError there
            // fails the test.
            EXPECT_EQ(errorOf([&] { c.read(); }), c.error);
        } else {
            EXPECT_EQ(c.read(), c.lenient);
        }
    }
}

TEST_F(SettingsTest, NumbersAndTruthValuesTakeTheRegionalForms)
{
    AdminSettings::writeMinimumTimeAmount(1.5);
    // The stored text is checked between writing and reading. A round trip alone would also pass
    // if both sides used "1.5".
    EXPECT_EQ(stored("Accounts", "MinimumTimeAmount"), QStringLiteral("1,5"));
    EXPECT_EQ(AdminSettings::readMinimumTimeAmount(), 1.5);

    AdminSettings::writeBeepOnNewOrder(false);
    // The truth value is stored as the English word even under the German locale, while the reader
    // also takes "0" as false.
    EXPECT_EQ(stored("Orders", "BeepOnNewOrder"), QStringLiteral("False"));
    EXPECT_FALSE(AdminSettings::readBeepOnNewOrder());
    store("Orders", "BeepOnNewOrder", QStringLiteral("0"));
    EXPECT_FALSE(AdminSettings::readBeepOnNewOrder());

    // Days and password length are cut to the next lower whole number.
    store("General", "TouristAccountExpiryDays", QStringLiteral("7,9"));
    // 7,9 gives 7, where rounding would give 8.
    EXPECT_EQ(AdminSettings::readTouristAccountExpiryDays(), 7);
    // The writer keeps the fraction and the cut happens on reading: 8.5 is stored as "8,5" and
    // comes back as 8.
    AdminSettings::writeRandomPWDLength(QVariant(8.5));
    EXPECT_EQ(stored("General", "RandomPWDLength"), QStringLiteral("8,5"));
    EXPECT_EQ(AdminSettings::readRandomPWDLength(), 8);

    AdminSettings::writeTimerInterval(30000);
    // Whole numbers are stored without a group separator; the German grouped form would be
    // "30.000".
    EXPECT_EQ(stored("Orders", "TimerInterval"), QStringLiteral("30000"));
    EXPECT_EQ(AdminSettings::readTimerInterval(), 30000);
}

// A store that refuses every save: each writer raises the error of its row, or stays silent.
TEST_F(SettingsTest, ARefusedSaveRaisesTheErrorOfTheKey)
{
    // The file's place is taken by a folder, so the file cannot be replaced.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Zorvane.ini")));
    // Each label starts with the error number its writer must raise, followed by the key; 0 stands
    // for a writer that swallows the failed save.
    const std::vector<std::pair<const char*, std::function<void()>>> writers = {
        {"20 DataBaseName", [] { AdminSettings::writeDataBaseName(QStringLiteral("x")); }},
        {"20 ServerName", [] { AdminSettings::writeServerName(QStringLiteral("x")); }},
        {"20 TimerInterval", [] { AdminSettings::writeTimerInterval(1); }},
        {"20 BeepOnNewOrder", [] { AdminSettings::writeBeepOnNewOrder(true); }},
        {"20 BACKCOLOR", [] { AdminSettings::writeBACKCOLOR(QStringLiteral("&H00FFFFFF&")); }},
        {"20 DefaultPassword", [] { AdminSettings::writeDefaultPassword(QStringLiteral("x")); }},
        {"20 TouristAccountSeed", [] { AdminSettings::writeTouristAccountSeed(QStringLiteral("x")); }},
        {"20 RandomAccountSeed", [] { AdminSettings::writeRandomAccountSeed(QStringLiteral("x")); }},
        {"20 UseUserFirstLastname", [] { AdminSettings::writeUseUserFirstLastname(true); }},
        {"20 AccountSeparator", [] { AdminSettings::writeAccountSeparator(QStringLiteral("-")); }},
        {"20 BalanceDelete", [] { AdminSettings::writeBalanceDelete(true); }},
        {"10 AlwaysNewAccount", [] { AdminSettings::writeAlwaysNewAccount(true); }},
        {"10 MinimumTimeAmount", [] { AdminSettings::writeMinimumTimeAmount(1); }},
        {"10 UpdateLoadInterval", [] { AdminSettings::writeUpdateLoadInterval(1); }},
        {"10 WarnForLowStockItem", [] { AdminSettings::writeWarnForLowStockItem(1); }},
        {"0 Activate8ChrRandomTouristUserName", [] { AdminSettings::writeActivate8ChrRandomTouristUserName(true); }},
        {"0 TouristAccountAlwaysFlatRate", [] { AdminSettings::writeTouristAccountAlwaysFlatRate(1); }},
        {"0 TouristLowerCase", [] { AdminSettings::writeTouristLowerCase(true); }},
        {"0 TouristAccountExpiryDays", [] { AdminSettings::writeTouristAccountExpiryDays(1); }},
        {"0 RandomPWDLength", [] { AdminSettings::writeRandomPWDLength(1); }},
        {"0 TouristInfoHeader", [] { AdminSettings::writeTouristInfoHeader(QStringLiteral("x")); }},
        {"0 TouristInfoFooter", [] { AdminSettings::writeTouristInfoFooter(QStringLiteral("x")); }},
        {"0 TicketPrinter", [] { AdminSettings::writeTicketPrinter(QStringLiteral("x")); }},
        {"0 DefaultPaymentMode", [] { AdminSettings::writeDefaultPaymentMode(QStringLiteral("x")); }},
        {"0 LastPayments", [] { AdminSettings::writeLastPayments(1); }},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        // The part before the first space is the expected number: "20 ServerName" gives 20. A
        // label without a leading number would convert to 0 and so quietly expect no error.
        EXPECT_EQ(errorOf(write), QString::fromLatin1(name).section(QLatin1Char(' '), 0, 0).toInt());
    }
}

TEST_F(SettingsTest, TheSettingsFileIsReadableByItsOwnerOnly)
{
    // Two saves are needed: the first creates the file and the second replaces it. Permissions set
    // just at creation could be lost with the replacement.
    AdminSettings::writeDefaultPassword(QStringLiteral("Eintritt"));
    AdminSettings::writeDataBaseName(QStringLiteral("/srv/cafe/Cafe.db")); // a save that replaces the file
    const QFile::Permissions p = QFileInfo(SettingsStore::fileOf(QStringLiteral("Zorvane"))).permissions();
    EXPECT_TRUE(p.testFlag(QFileDevice::ReadOwner));
    // The four flags are tested together, so a single one of them set for group or others makes
    // the result non-zero and fails the check.
    EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

} // namespace
} // namespace cafe::admin
