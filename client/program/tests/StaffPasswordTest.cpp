// The first start of a workstation sets the staff password through the real script and the real client program.
#include "platform/PasswordHash.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cafe;

namespace {

struct ScriptRun {
    int exitCode = -1;
    QString errors;
};

class StaffPasswordTest : public ::testing::Test {
protected:
    QString ini() const { return dir.filePath(QStringLiteral("config/Kolm/ZorvaneClient.ini")); }

    ScriptRun run(const QByteArray& typed, const QString& fromEnvironment = QString())
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.remove(QStringLiteral("CAFE_STAFF_PASSWORD"));
        if (!fromEnvironment.isNull())
            env.insert(QStringLiteral("CAFE_STAFF_PASSWORD"), fromEnvironment);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral(CAFE_SOURCE_DIR "/scripts/staff-password.sh"), ini(),
                                                    QStringLiteral(CAFE_BIN_DIR "/ZorvaneClient")});
        process.write(typed);
        process.closeWriteChannel();
        process.waitForFinished(60000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardError())};
    }
    // The value as the client's settings store wrote it (a hash holds commas, which QSettings would split).
    QString stored() const
    {
        for (const QByteArray& line : file().split('\n'))
            if (line.startsWith("AdminPassword="))
                return QString::fromUtf8(line.mid(14)).trimmed();
        return {};
    }
    QByteArray file() const
    {
        QFile f(ini());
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
        EXPECT_FALSE(file().contains(c.password));
        EXPECT_EQ(QFile::permissions(ini()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }
}

TEST_F(StaffPasswordTest, AStoredPasswordIsNeitherAskedForNorReplaced)
{
    ASSERT_EQ(run(QByteArray(), QStringLiteral("Erstes")).exitCode, 0);
    const QString first = stored();
    const ScriptRun again = run(QByteArray("Zweites\nZweites\n"), QStringLiteral("Drittes"));
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.errors.isEmpty());
    EXPECT_EQ(stored(), first);
}

} // namespace
