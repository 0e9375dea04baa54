// The first start of a workstation sets the staff password through the real script and the real client program.
#include "platform/PasswordHash.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace cafe;

namespace {

// A normal exit code is never negative, so -1 marks a program that crashed.
struct ScriptRun {
    int exitCode = -1;
    QString errors;
};

// GoogleTest builds a new fixture for each test, so each has its own temporary folder; within one
// test, successive runs share the settings file.
class StaffPasswordTest : public ::testing::Test {
protected:
    // Must agree with the XDG_CONFIG_HOME that run() sets: the script gets this path as an
    // argument, while the client finds its settings through the environment.
    QString ini() const { return dir.filePath(QStringLiteral("config/Kolm/ZorvaneClient.ini")); }

    ScriptRun run(const QByteArray& typed, const QString& fromEnvironment = QString())
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        // A value from the environment of whoever runs the tests would otherwise reach the script
        // in the cases that only type.
        env.remove(QStringLiteral("CAFE_STAFF_PASSWORD"));
        // Null leaves the variable unset; an empty but non-null string would set it to nothing,
        // which is a different case for the script.
        if (!fromEnvironment.isNull())
            env.insert(QStringLiteral("CAFE_STAFF_PASSWORD"), fromEnvironment);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral(CAFE_SOURCE_DIR "/scripts/staff-password.sh"), ini(),
                                                    QStringLiteral(CAFE_BIN_DIR "/ZorvaneClient")});
        process.write(typed);
        // Gives the script an end of input after the typed bytes, so a read with nothing left
        // returns instead of waiting out the 60 seconds below.
        process.closeWriteChannel();
        process.waitForFinished(60000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardError())};
    }
    // The value as the client's settings store wrote it (a hash holds commas, which QSettings would split).
    QString stored() const
    {
        // "AdminPassword=" is 14 characters long, so mid(14) keeps everything after the first
        // equals sign, including those inside the hash.
        for (const QByteArray& line : file().split('\n'))
            if (line.startsWith("AdminPassword="))
                return QString::fromUtf8(line.mid(14)).trimmed();
        return {};
    }
    QByteArray file() const
    {
        QFile f(ini());
        // A file that was never created reads as empty, so stored() is empty too, which the
        // refused cases rely on.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(StaffPasswordTest, TheFirstStartStoresOnlyTheHashOfTheTypedOrGivenPassword)
{
    const struct {
        const char* typed;
        const char* environment; // nullptr: not set
        bool stores;
        const char* password;
    } cases[] = {
        {"Tresen 7\nTresen 7\n", nullptr, true, "Tresen 7"},
        {"", "Kassen-Nacht", true, "Kassen-Nacht"},
        {"Tresen\nTresem\n", nullptr, false, ""}, // typed twice differently
        {"\n\n", nullptr, false, ""},             // empty
        {"", nullptr, false, ""},                 // nothing to read
    };
    for (const auto& c : cases) {
        // Each case must begin as a first start: the hash stored by the second case would
        // otherwise still be there when the third expects none.
        QDir(dir.filePath(QStringLiteral("config"))).removeRecursively();
        const ScriptRun r = run(QByteArray(c.typed), c.environment ? QString::fromUtf8(c.environment) : QString());
        SCOPED_TRACE(c.typed);
        if (!c.stores) {
            EXPECT_NE(r.exitCode, 0);
            EXPECT_TRUE(stored().isEmpty());
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
        EXPECT_TRUE(stored().startsWith(QStringLiteral("$argon2id$")));
        EXPECT_TRUE(PasswordHash::verify(stored(), QString::fromUtf8(c.password)));
        // Searches the whole file, so the plain password under another key would fail as well.
        EXPECT_FALSE(file().contains(c.password));
        // Only the read bits of group and others count: mode 0600 leaves nothing after the mask,
        // while 0644 leaves both.
        EXPECT_EQ(QFile::permissions(ini()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }
}

TEST_F(StaffPasswordTest, AStoredPasswordIsNeitherAskedForNorReplaced)
{
    ASSERT_EQ(run(QByteArray(), QStringLiteral("Erstes")).exitCode, 0);
    const QString first = stored();
    // Typed and environment passwords both differ from the stored one, so taking either would show
    // in the comparison below.
    const ScriptRun again = run(QByteArray("Zweites\nZweites\n"), QStringLiteral("Drittes"));
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.errors.isEmpty());
    // Compared as text rather than verified, so a rewritten hash counts as a replacement too.
    EXPECT_EQ(stored(), first);
}

// The program itself, given a new password over a settings file it cannot write: the old hash stays and it fails.
TEST_F(StaffPasswordTest, AStoreThatCannotBeWrittenFailsAndKeepsThePasswordBefore)
{
    ASSERT_EQ(run(QByteArray(), QStringLiteral("Erstes")).exitCode, 0);
    const QString first = stored();
    // Not writable by the client's user (root writes any file, so the client then runs as nobody).
    const bool root = ::geteuid() == 0;
    if (root) {
        // The folders change owner along with the file, because QTemporaryDir makes its folder
        // accessible to its owner alone and nobody could not get through to the settings.
        for (const QString& path : {dir.path(), dir.filePath(QStringLiteral("config")),
                 dir.filePath(QStringLiteral("config/Kolm")), ini()})
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
    ASSERT_TRUE(QFile::setPermissions(ini(), QFileDevice::ReadOwner));
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    client.setProcessEnvironment(env);
    const QString program = QStringLiteral(CAFE_BIN_DIR "/ZorvaneClient");
    // Root's supplementary groups are dropped as well, so that the client has no rights beyond
    // those of the new user and group.
    if (root)
        client.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                 QStringLiteral("--clear-groups"), program,
                                                 QStringLiteral("--set-staff-password")});
    else
        client.start(program, {QStringLiteral("--set-staff-password")});
    // The program reads a single line, so the password goes in once; the repetition in the first
    // test is for the script.
    client.write("Zweites\n");
    client.closeWriteChannel();
    ASSERT_TRUE(client.waitForFinished(60000));
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 1);
    // An empty password also exits with 1, so the message is what shows that the read-back after
    // storing failed.
    EXPECT_TRUE(client.readAllStandardError().contains("could not be stored"));
    EXPECT_EQ(stored(), first);
}

} // namespace
