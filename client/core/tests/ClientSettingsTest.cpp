/*
 * Checks the client's settings accessors against a store in a temporary folder: the defaults, the
 * stored form of numbers and booleans, and how odd text converts on reading. The fixture redirects
 * the store's root and the client data folder before a test and resets both after it. Tests write
 * through the typed setters or, to place raw text, through store, and then read with the getters.
 */
#include "client/core/ClientSettings.h"

#include "common/SettingsStore.h"
#include "testsupport/LocaleGuard.h"

#include <QFileInfo>
#include <QTemporaryDir>


#include <gtest/gtest.h>

using namespace cafe;
using namespace cafe::client;

namespace {

class ClientSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If this fails, gtest skips the test body but still runs TearDown.
        ASSERT_TRUE(m_dir.isValid());
        SettingsStore::setRootFolder(m_dir.filePath(QStringLiteral("settings")));
        setClientDataFolder(m_dir.filePath(QStringLiteral("data")));
    }
    void TearDown() override
    {
        SettingsStore::setRootFolder(QString());
        setClientDataFolder(QString());
    }
    // Goes past the typed setters, so a test can store what they would not produce, such as abc
    // for a number. A failed ASSERT leaves only this function; the calling test goes on.
    static void store(const char* section, const char* key, const QString& text)
    {
        ASSERT_TRUE(SettingsStore::saveSetting(QStringLiteral("ZorvaneClient"), QString::fromLatin1(section),
                                               QString::fromLatin1(key), text));
    }
    // gtest builds a new fixture object for each test, so each one starts with an empty folder of
    // its own.
    QTemporaryDir m_dir;
};

TEST_F(ClientSettingsTest, AFreshStoreReadsEveryDefault)
{
    EXPECT_EQ(getDataBaseNameSetting(), QString());
    EXPECT_EQ(getUseSQLServerSetting(), 0);
    EXPECT_EQ(getAdminUserNameSetting(), QStringLiteral("Kellermeister"));
    EXPECT_EQ(getAdminPasswordSetting(), QString());
    EXPECT_TRUE(getLoginCenterScreenSetting());
    EXPECT_FALSE(getIPCallEnableSetting());
    EXPECT_TRUE(getUseZorvaneAsTelClientSetting());
    EXPECT_EQ(getTelephonyProviderSetting(), QString());
    EXPECT_EQ(getTelephonyServerDelaySetting(), 5);
    EXPECT_EQ(getIPCallFileSetting(), QString());
    EXPECT_TRUE(getIPCallLogSetting());
    // This default is built from the client data folder, so it follows the folder given in SetUp.
    EXPECT_EQ(getIPCallLogFileNameSetting(), m_dir.filePath(QStringLiteral("data")) + QStringLiteral("/IPCalls.log"));
    EXPECT_EQ(getBrowserWindowNameSetting(), QString());
    EXPECT_FALSE(getBrowserCloseOnIdleSetting());
    EXPECT_EQ(getBrowserCloseIdleTimeSetting(), 5);
    EXPECT_EQ(getNoLogoffSetting(), 0);
    EXPECT_EQ(getNoShutDownSetting(), 0);
    EXPECT_EQ(getNoLockComputerSetting(), 0);
    EXPECT_EQ(getNoTaskManagerSetting(), 0);
    EXPECT_EQ(getNoChangePasswordSetting(), 0);
    // Reading wrote nothing.
    EXPECT_FALSE(QFileInfo::exists(SettingsStore::fileOf(QStringLiteral("ZorvaneClient"))));
}

TEST_F(ClientSettingsTest, WritersStoreTheEncodingsAndEveryReadGoesToTheStore)
{
    setUseSQLServerSetting(1);
    setLoginCenterScreenSetting(false);
    setTelephonyServerDelaySetting(-12);
    setIPCallLogFileNameSetting(QStringLiteral("/var/log/calls.log"));
    setNoTaskManagerSetting(1);
    const QString app = QStringLiteral("ZorvaneClient");
    EXPECT_EQ(SettingsStore::readSetting(app, QStringLiteral("General"), QStringLiteral("UseSQLServer")), "1");
    EXPECT_EQ(SettingsStore::readSetting(app, QStringLiteral("General"), QStringLiteral("LoginCenterScreen")),
              "False");
    EXPECT_EQ(SettingsStore::readSetting(app, QStringLiteral("General"), QStringLiteral("TelephonyServerDelay")),
              "-12");
    EXPECT_EQ(SettingsStore::readSetting(app, QStringLiteral("Security"), QStringLiteral("NoTaskManager")), "1");
    EXPECT_EQ(getIPCallLogFileNameSetting(), QStringLiteral("/var/log/calls.log"));

    // A value changed behind the accessors is seen at the next read.
    store("General", "UseSQLServer", QStringLiteral("0"));
    EXPECT_EQ(getUseSQLServerSetting(), 0);
}

TEST_F(ClientSettingsTest, TextSavedEmptyReadsEmptyNotTheDefault)
{
    // Only a missing value gives the default Kellermeister; one saved as empty counts as present.
    setAdminUserNameSetting(QString());
    EXPECT_EQ(getAdminUserNameSetting(), QString());
}

TEST_F(ClientSettingsTest, LongsConvertWithRoundingAndUnconvertibleReadsZero)
{
    // The locale decides the decimal sign, so 2,5 converts under de_DE and rounds to 2. Text that
    // does not convert gives 0, not this setting's default of 5.
    const struct {
        const char* locale;
        QString stored;
        qint32 expected;
    } cases[] = {
        {"en_US", QStringLiteral("7"), 7},
        {"en_US", QStringLiteral("abc"), 0},
        {"en_US", QString(), 0},
        {"en_US", QStringLiteral("2.5"), 2}, // a half goes to the even neighbour
        {"en_US", QStringLiteral("3.5"), 4},
        {"en_US", QStringLiteral("2.6"), 3},
        {"en_US", QStringLiteral(" 9 "), 9},
        {"en_US", QStringLiteral("true"), -1},
        {"en_US", QStringLiteral("False"), 0},
        {"en_US", QStringLiteral("99999999999"), 0}, // beyond 32 bits
        {"de_DE", QStringLiteral("2,5"), 2},
        {"de_DE", QStringLiteral("7,7"), 8},
    };
    for (const auto& c : cases) {
        // Made inside the loop so that it covers both the write and the read of one row.
        test::LocaleGuard locale(c.locale);
        store("General", "TelephonyServerDelay", c.stored);
        EXPECT_EQ(getTelephonyServerDelaySetting(), c.expected) << c.locale << " " << c.stored.toStdString();
    }
}

TEST_F(ClientSettingsTest, BooleansTakeWordsInAnyCaseOrNumbers)
{
    // A number is true unless it is 0. Other words and empty text read as false, although this
    // setting's default is true.
    const struct {
        QString stored;
        bool expected;
    } cases[] = {
        {QStringLiteral("false"), false}, {QStringLiteral("TRUE"), true}, {QStringLiteral("-1"), true},
        {QStringLiteral("0"), false},     {QStringLiteral("2"), true},     {QStringLiteral("yes"), false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        store("General", "IPCallLog", c.stored);
        EXPECT_EQ(getIPCallLogSetting(), c.expected) << c.stored.toStdString();
    }
}

TEST_F(ClientSettingsTest, SecurityValueOtherThanOneReadsAsStoredAndDoesNotCountAsSet)
{
    store("Security", "NoLogoff", QStringLiteral("2"));
    // The reader passes the 2 through, so callers must compare with 1; a test for non-zero would
    // take it as set.
    EXPECT_EQ(getNoLogoffSetting(), 2);
    EXPECT_NE(getNoLogoffSetting(), 1);
}

} // namespace
