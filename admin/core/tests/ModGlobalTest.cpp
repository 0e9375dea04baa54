/*
 * Pins down the values ModGlobal hands out: its start values, the account type conversions and the
 * connection text built from the stored database path. ModGlobal and SettingsStore are reached
 * through static calls, so what one test sets can outlive its body. That is why the first test
 * clears before it reads and the last one puts the settings root back.
 */
#include "admin/core/AdminSettings.h"
#include "admin/core/ModGlobal.h"
#include "common/SettingsStore.h"

#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

TEST(ModGlobalTest, EveryCurrentIdStartsAtZeroAndTheComputerIdIsText)
{
    ModGlobal::clear();
    EXPECT_EQ(ModGlobal::getCurrentUserID(), 0);
    EXPECT_EQ(ModGlobal::getCurrentAccountID(), 0);
    EXPECT_EQ(ModGlobal::getCurrentEmployeeID(), 0);
    EXPECT_EQ(ModGlobal::getCurrentComputerID(), QStringLiteral("0"));
    EXPECT_EQ(ModGlobal::getCurrentStockID(), 0);
    EXPECT_EQ(ModGlobal::getCurrentPaymentFormID(), 0);
    EXPECT_EQ(ModGlobal::getCurrentOrderID(), 0);
    EXPECT_EQ(ModGlobal::getCurrentOrderDetailID(), 0);
    EXPECT_EQ(ModGlobal::getCurrentApplicationID(), 0);
    EXPECT_EQ(ModGlobal::getCurrentScreenSaverSiteID(), 0);
    EXPECT_EQ(ModGlobal::getCurrentPhoneNumberID(), 0);
    EXPECT_EQ(ModGlobal::getLastPaymentID(), 0);
    EXPECT_EQ(ModGlobal::getSourceRow(), 0);
    EXPECT_EQ(ModGlobal::getLoggedInEmployeeID(), 0);
    EXPECT_EQ(ModGlobal::getDataBasePath(), QString());

    // The ID goes in as a number and comes out as text, 17 as "17"; the reset gives "0" again, not
    // an empty string.
    ModGlobal::setCurrentComputerID(17);
    EXPECT_EQ(ModGlobal::getCurrentComputerID(), QStringLiteral("17"));
    ModGlobal::resetCurrentComputerID();
    EXPECT_EQ(ModGlobal::getCurrentComputerID(), QStringLiteral("0"));
}

TEST(ModGlobalTest, AccountTypesConvertOnlyInTheirExactCase)
{
    const std::vector<std::pair<QString, QString>> encode = {
        {"Flat", "FLAT"}, {"Dynamic", "DYNAMIC"}, {"flat", ""}, {"FLAT", ""}, {"", ""}};
    for (const auto& [in, out] : encode)
        EXPECT_EQ(ModGlobal::encodeAccountType(in), out) << in.toStdString();
    // "Dynamic" encodes to "DYNAMIC" but decodes to an empty string, so converting twice in the
    // same direction loses the type.
    const std::vector<std::pair<QString, QString>> decode = {
        {"FLAT", "Flat"}, {"DYNAMIC", "Dynamic"}, {"Dynamic", ""}, {"flat", ""}, {"", ""}};
    for (const auto& [in, out] : decode)
        EXPECT_EQ(ModGlobal::decodeAccountType(in), out) << in.toStdString();
}

TEST(ModGlobalTest, TheConnectionTextCarriesTheStoredPathOrNothing)
{
    QTemporaryDir dir;
    SettingsStore::setRootFolder(dir.path());
    // Nothing has been written to the fresh folder yet, so Data Source stays empty while the rest
    // of the text is complete.
    EXPECT_EQ(ModGlobal::buildJetConnectionString(),
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=;Persist Security Info=False"));
    AdminSettings::writeDataBaseName(QStringLiteral("/srv/cafe/Cafe.db"));
    EXPECT_EQ(ModGlobal::buildJetConnectionString(),
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/srv/cafe/Cafe.db;Persist Security Info=False"));
    // Moves the settings away before QTemporaryDir deletes the folder at the end of the scope.
    SettingsStore::setRootFolder(QString());
    EXPECT_EQ(ModGlobal::getLocalComputerName(), QSysInfo::machineHostName());
}

} // namespace
} // namespace cafe::admin
