/*
 * Checks parseRootKey and writeRegistryValue against real files in a temporary folder. The fixture
 * points the static RegistryStore at a subfolder of its own before a test and resets it
 * afterwards, because that setting outlives the fixture object. A write names its target by text:
 * a root abbreviation such as HKCU leads to an ini file kept for that root and read back through
 * RegistryStore, while the path of an existing ini file leads to that file itself, which the tests
 * compare byte by byte.
 */
#include "common/RegistryWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace cafe;

namespace {

// An absent or unreadable file gives the same empty array as an empty one, so the result alone
// cannot tell these cases apart.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT_TRUE returns from this helper only: the failure is recorded, but the calling
// test goes on. The content is flushed when f goes out of scope.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

class RegistryWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        RegistryStore::setFolder(dir.filePath("registry"));
        ini = dir.filePath("client.ini");
        // The comment, the foreign section and the blank line are there to show that a write
        // leaves its surroundings alone.
        writeFile(ini, "; kept\n[Other]\nName=1\n\n[Paths]\nHome=/srv\n");
    }
    // Runs before dir is destroyed, so the store no longer points into the temporary folder when
    // that is deleted.
    void TearDown() override { RegistryStore::setFolder(QString()); }

    QTemporaryDir dir;
    QString ini;
};

const char* policies = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

TEST_F(RegistryWriterTest, ParseRootKeyMapsNamesFilesAndTheRest)
{
    // This file exists and ends in .ini, yet the last case expects None for it because its name
    // starts with a dot.
    writeFile(dir.filePath(".hidden.ini"), "[a]\n");
    const struct {
        QString text;
        RegistryRoot root;
    } cases[] = {
        {"HKCU", RegistryRoot::CurrentUser}, {"hkcu", RegistryRoot::CurrentUser},
        {"HKLM", RegistryRoot::LocalMachine}, {"HKU", RegistryRoot::Users},
        {"HKCC", RegistryRoot::CurrentConfig}, {"HKDD", RegistryRoot::DynData},
        {"HKCR", RegistryRoot::ClassesRoot}, {"HKEY_CURRENT_USER", RegistryRoot::None},
        {" HKCU", RegistryRoot::None}, {"", RegistryRoot::None},
        {ini, RegistryRoot::IniFile}, {dir.filePath("missing.ini"), RegistryRoot::None},
        {dir.path(), RegistryRoot::None}, {dir.filePath(".hidden.ini"), RegistryRoot::None},
    };
    // Abbreviations match in either letter case, but neither the long name nor a leading space is
    // accepted. A path counts as an ini root only if the file already exists.
    for (const auto& c : cases)
        EXPECT_EQ(parseRootKey(c.text), c.root) << c.text.toStdString();
}

TEST_F(RegistryWriterTest, RegistryValuesAreKeptPerRootAndReadBack)
{
    // Kind letters ignore case too. "D" stores a 32-bit integer and also takes a number given as
    // text, here "-2".
    EXPECT_EQ(writeRegistryValue("hkcu", policies, "DisableTaskMgr", "d", 1), RegistryWritten);
    EXPECT_EQ(writeRegistryValue("HKCU", policies, "DisableLockWorkstation", "D", QString("-2")), RegistryWritten);
    EXPECT_EQ(writeRegistryValue("HKLM", policies, "NoClose", "B", true), RegistryWritten);
    EXPECT_EQ(writeRegistryValue("HKLM", policies, "NoLogoff", "b", 0), RegistryWritten);
    EXPECT_EQ(writeRegistryValue("HKCU", "Software\\Kolm", "Shell", "S", QString("Zorvane")), RegistryWritten);
    EXPECT_EQ(writeRegistryValue("HKCU", "Software\\Kolm", "", "S", 2.5), RegistryWritten);

    EXPECT_EQ(RegistryStore::value(RegistryRoot::CurrentUser, policies, "DisableTaskMgr"), QVariant(qint32(1)));
    // Read with another spelling than it was written with: key paths and names are matched without
    // regard to letter case.
    EXPECT_EQ(RegistryStore::value(RegistryRoot::CurrentUser, policies, "disablelockworkstation"),
              QVariant(qint32(-2)));
    // True is stored as two 0xFF bytes and 0 as two zero bytes, so a "B" value has a width of 16
    // bits.
    EXPECT_EQ(RegistryStore::value(RegistryRoot::LocalMachine, policies, "NoClose"), QVariant(QByteArray("\xff\xff")));
    // The length must be given here; without it the array would end at the first zero byte and be
    // empty.
    EXPECT_EQ(RegistryStore::value(RegistryRoot::LocalMachine, policies, "NoLogoff"),
              QVariant(QByteArray("\x00\x00", 2)));
    EXPECT_EQ(RegistryStore::value(RegistryRoot::CurrentUser, "software\\kolm", "Shell"), QVariant("Zorvane"));
    // NoClose was written under HKLM only, so finding it here would mean that the roots share
    // their values.
    EXPECT_FALSE(RegistryStore::value(RegistryRoot::CurrentUser, policies, "NoClose").isValid());
    EXPECT_TRUE(QFile::exists(dir.filePath("registry/HKEY_CURRENT_USER.ini")));
    EXPECT_TRUE(QFile::exists(dir.filePath("registry/HKEY_LOCAL_MACHINE.ini")));

    // a second write replaces the value in place
    EXPECT_EQ(writeRegistryValue("HKCU", policies, "DisableTaskMgr", "D", 0), RegistryWritten);
    EXPECT_EQ(RegistryStore::value(RegistryRoot::CurrentUser, policies, "DisableTaskMgr"), QVariant(qint32(0)));
    // Reading back could not reveal a stale second line; counting the name in the raw file does.
    EXPECT_EQ(contentOf(RegistryStore::fileOf(RegistryRoot::CurrentUser)).count("DisableTaskMgr"), 1);
}

TEST_F(RegistryWriterTest, WritesNothingForWhatDoesNotConvertOrFit)
{
    // 3e9 is a number but lies above the 32-bit maximum of 2147483647. The line break, "]" and "="
    // are refused because they would break the line, the section header or the split between name
    // and value in an ini file.
    const struct {
        const char* kind;
        QVariant value;
        QString keyPath;
        QString name;
        int status;
    } cases[] = {
        {"X", 1, policies, "A", RegistryKindUnknown},
        {"", 1, policies, "A", RegistryKindUnknown},
        {"D", QString("viele"), policies, "A", RegistryValueNotConvertible},
        {"D", 3e9, policies, "A", RegistryValueNotConvertible},
        {"B", QString("vielleicht"), policies, "A", RegistryValueNotConvertible},
        {"S", QVariant(), policies, "A", RegistryValueNotConvertible},
        {"S", QString("two\nlines"), policies, "A", RegistryValueNotConvertible},
        {"S", "x", "Bad]Key", "A", RegistryKeyNotOpened},
        {"S", "x", policies, "a=b", RegistryKeyNotOpened},
    };
    for (const auto& c : cases)
        EXPECT_EQ(writeRegistryValue("HKCU", c.keyPath, c.name, c.kind, c.value), c.status) << c.kind;
    // Holds for all the cases at once: a refused write must not even create the root's file.
    EXPECT_FALSE(QFile::exists(RegistryStore::fileOf(RegistryRoot::CurrentUser)));
    EXPECT_EQ(writeRegistryValue(dir.filePath("missing.ini"), "S", "A", "S", "x"), RegistryRootUnusable);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.ini")));
}

TEST_F(RegistryWriterTest, IniFileGetsTextsOnlyInThePrivateProfileForm)
{
    const QByteArray before = contentOf(ini);
    // The kind itself is refused here, although 5 could well be written as text. The status
    // differs from the one for an unknown kind letter.
    EXPECT_EQ(writeRegistryValue(ini, "Paths", "Home", "D", 5), RegistryKindNotForIniFile);
    EXPECT_EQ(writeRegistryValue(ini, "Paths", "Home", "B", true), RegistryKindNotForIniFile);
    EXPECT_EQ(contentOf(ini), before);

    // Section and name are found in any letter case. The section header keeps its spelling, but
    // the value line takes the new one: "Home=/srv" becomes "home=/home/cafe".
    EXPECT_EQ(writeRegistryValue(ini, "paths", "home", "s", QString("/home/cafe")), RegistryWritten);
    EXPECT_EQ(writeRegistryValue(ini, "Paths", "Log", "S", QString("on")), RegistryWritten);
    // A section that does not exist yet is appended at the end of the file, without a blank line
    // before it.
    EXPECT_EQ(writeRegistryValue(ini, "New Section", "Key", "S", QString("value")), RegistryWritten);
    EXPECT_EQ(contentOf(ini),
              "; kept\n[Other]\nName=1\n\n[Paths]\nhome=/home/cafe\nLog=on\n[New Section]\nKey=value\n");
    EXPECT_EQ(ProfileFile::read(ini, "PATHS", "LOG"), QVariant("on"));
}

TEST_F(RegistryWriterTest, IniFileKeepsItsLineEndsAndAFileWithoutLastLineEnd)
{
    // The last line has no line end, so the writer has to complete it before adding another;
    // otherwise the result would be "x=1y=2". The added ends are \r\n, as in the rest of the file.
    writeFile(ini, "[A]\r\nx=1");
    EXPECT_EQ(writeRegistryValue(ini, "A", "y", "S", QString("2")), RegistryWritten);
    EXPECT_EQ(contentOf(ini), "[A]\r\nx=1\r\ny=2\r\n");
}

} // namespace
