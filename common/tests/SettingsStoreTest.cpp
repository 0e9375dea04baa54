/*
 * Exercises the static functions of SettingsStore on real ini files below a temporary root folder.
 * The fixture sets that root before a test and resets it afterwards, since it is static state that
 * outlives the fixture. A value is addressed by application, section and key, and an application
 * has a file of its own. The tests read back through the store, look at the file's bytes, or put
 * obstacles in its place to make a save fail.
 */
#include "common/SettingsStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using cafe::SettingsStore;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The fixture creates only the temporary folder, not "config" below it; a save has to work
        // all the same.
        SettingsStore::setRootFolder(dir.filePath("config"));
    }
    void TearDown() override { SettingsStore::setRootFolder(QString()); }

    QTemporaryDir dir;
};

TEST_F(SettingsStoreTest, AbsentGivesTheDefaultAndEmptyStaysEmpty)
{
    EXPECT_EQ(SettingsStore::readSetting("ZorvaneClient", "General", "AdminUserName", "Kellermeister"),
              "Kellermeister");
    ASSERT_TRUE(SettingsStore::saveSetting("ZorvaneClient", "General", "AdminUserName", ""));
    EXPECT_EQ(SettingsStore::readSetting("ZorvaneClient", "General", "AdminUserName", "Kellermeister"), "");
    // A null QString compares equal to "", so the check above would not notice one. This proves
    // that a stored empty text comes back as empty and not as absent.
    EXPECT_FALSE(SettingsStore::readSetting("ZorvaneClient", "General", "AdminUserName", "x").isNull());
}

TEST_F(SettingsStoreTest, NamesIgnoreLetterCaseAndTheFileIsAnIniFile)
{
    ASSERT_TRUE(SettingsStore::saveSetting("ZorvaneClient", "Security", "NoLogoff", "1"));
    EXPECT_EQ(SettingsStore::readSetting("ZorvaneClient", "SECURITY", "nologoff", "0"), "1");
    QFile file(SettingsStore::fileOf("ZorvaneClient"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte for byte: the names keep the spelling they were saved with, and there are no
    // spaces around "=".
    EXPECT_EQ(file.readAll(), "[Security]\nNoLogoff=1\n");
}

TEST_F(SettingsStoreTest, TheApplicationNameIgnoresLetterCaseToo)
{
    ASSERT_TRUE(SettingsStore::saveSetting("ZorvaneClient", "General", "Language", "Deutsch"));
    EXPECT_EQ(SettingsStore::readSetting("zorvaneclient", "general", "language", "English"), "Deutsch");
    ASSERT_TRUE(SettingsStore::saveSetting("ZORVANECLIENT", "General", "Language", "English"));
    EXPECT_EQ(SettingsStore::readSetting("ZorvaneClient", "General", "Language"), "English");
    // On a file system that respects letter case, a second spelling could create a second file.
    // There must be one only, named as in the first save.
    EXPECT_EQ(QDir(dir.filePath("config")).entryList(QDir::Files), QStringList{"ZorvaneClient.ini"});
}

TEST_F(SettingsStoreTest, TextsComeBackAsStoredPerApplicationAndSection)
{
    // Texts that an ini format easily changes: outer spaces get trimmed, backslashes taken as
    // escapes, commas as lists, and a line break would end the entry. They share one key, so each
    // save also overwrites the text before it.
    const QString texts[] = {"True", "False", "5", "C:\\Cafe\\IPCalls.log", "a, b", "@Variant", "Müller ß",
                             " padded ", "\"quoted\"", "two\nlines\\n", "x=y;[z]"};
    for (const QString& text : texts) {
        ASSERT_TRUE(SettingsStore::saveSetting("ZorvaneClient", "General", "Value", text));
        EXPECT_EQ(SettingsStore::readSetting("ZorvaneClient", "General", "Value"), text);
    }
    ASSERT_TRUE(SettingsStore::saveSetting("Zorvane", "General", "Value", "admin"));
    ASSERT_TRUE(SettingsStore::saveSetting("ZorvaneClient", "Security", "Value", "1"));
    EXPECT_EQ(SettingsStore::readSetting("Zorvane", "General", "Value"), "admin");
    EXPECT_EQ(SettingsStore::readSetting("ZorvaneClient", "Security", "Value"), "1");
    // The last text of the loop must have survived the saves to another application and another
    // section under the same key.
    EXPECT_EQ(SettingsStore::readSetting("ZorvaneClient", "General", "Value"), texts[std::size(texts) - 1]);
}

TEST_F(SettingsStoreTest, FailedSaveIsReportedAndKeepsNothing)
{
    // the root folder cannot be created below a plain file
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsStore::setRootFolder(dir.filePath("file/config"));
    EXPECT_FALSE(SettingsStore::saveSetting("ZorvaneClient", "General", "DataBaseName", "x.db"));
    // The default comes back, so the value of the failed save was not kept in memory either.
    EXPECT_EQ(SettingsStore::readSetting("ZorvaneClient", "General", "DataBaseName", "none"), "none");
}

TEST_F(SettingsStoreTest, FailedSaveLeavesNothingBehindForALaterSave)
{
    ASSERT_TRUE(SettingsStore::saveSetting("ZorvaneClient", "General", "DataBaseName", "old.db"));
    // the application's file turned into a folder: the save cannot replace it
    const QString file = SettingsStore::fileOf("ZorvaneClient");
    const QString kept = dir.filePath("kept.ini");
    // The good file is set aside so that it can be put back after the failed save.
    ASSERT_TRUE(QFile::rename(file, kept));
    ASSERT_TRUE(QDir().mkpath(file));
    EXPECT_FALSE(SettingsStore::saveSetting("ZorvaneClient", "General", "DataBaseName", "new.db"));
    ASSERT_TRUE(QDir(file).removeRecursively());
    ASSERT_TRUE(QFile::copy(kept, file));
    // Saves a different key on purpose. Had "new.db" stayed pending in memory after the failure,
    // this save would write it to the file along with UseSQLServer.
    ASSERT_TRUE(SettingsStore::saveSetting("ZorvaneClient", "General", "UseSQLServer", "0"));
    EXPECT_EQ(SettingsStore::readSetting("ZorvaneClient", "General", "DataBaseName"), "old.db");
}

TEST_F(SettingsStoreTest, UnusableNamesNeitherReadNorWrite)
{
    // Empty names are refused, and so are those with characters that have a meaning in ini files
    // or paths. Reading with an unusable name gives the default instead of failing.
    EXPECT_FALSE(SettingsStore::saveSetting("", "General", "Key", "x"));
    EXPECT_FALSE(SettingsStore::saveSetting("App", "", "Key", "x"));
    EXPECT_FALSE(SettingsStore::saveSetting("App", "General", "a/b", "x"));
    EXPECT_FALSE(SettingsStore::saveSetting("App", "[General]", "Key", "x"));
    EXPECT_FALSE(SettingsStore::saveSetting("App", "General", "a=b", "x"));
    EXPECT_EQ(SettingsStore::readSetting("App", "General", "", "dflt"), "dflt");
}

} // namespace
