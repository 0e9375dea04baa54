/*
 * Tests the policy table, the write to registry and provider, and the GSettings mapping against
 * real GLib. main points GLib at a keyfile in a temporary folder before the tests run, and
 * configHome lets the last test read that file back. That test is skipped where the desktop schema
 * is not installed.
 */
#include "platform/lockdown/FakeLockDown.h"
#include "platform/lockdown/GSettingsLockDown.h"

#include "common/RegistryWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#undef signals
#include <gio/gio.h>

using namespace cafe;

namespace {

// GLib picks its settings backend once per process: the keyfile backend in a temporary folder is set in main.
QTemporaryDir* configHome = nullptr;

// Reads through a new GSettings object, independent of the one apply used and released.
bool desktopValue(const char* key)
{
    GSettings* settings = g_settings_new("org.gnome.desktop.lockdown");
    const bool value = g_settings_get_boolean(settings, key);
    g_object_unref(settings);
    return value;
}

TEST(LockDownPolicies, FiveValuesInTheirOrder)
{
    QStringList names;
    for (const PolicyValue& p : lockDownPolicies())
        names.append(QString::fromLatin1(p.name));
    // Compares whole lists, so a changed order fails as well as a missing name.
    EXPECT_EQ(names, (QStringList {"NoLogoff", "DisableChangePassword", "DisableTaskMgr", "NoClose",
                                   "DisableLockWorkstation"}));
}

TEST(LockDownPolicies, EachValueIsRecordedUnderHkcuThenApplied)
{
    QTemporaryDir registry;
    RegistryStore::setFolder(registry.path());
    FakeLockDown provider;
    // One value differs from the rest, so a mix-up between policies or a constant value would
    // show.
    for (const PolicyValue& p : lockDownPolicies())
        writePolicyValue(provider, p, QString::fromLatin1(p.setting) == QLatin1String("NoTaskManager") ? 0 : 1);
    for (const PolicyValue& p : lockDownPolicies()) {
        const QVariant value =
            RegistryStore::value(RegistryRoot::CurrentUser, QString::fromLatin1(p.keyPath), QString::fromLatin1(p.name));
        EXPECT_EQ(value, QVariant(qint32(QString::fromLatin1(p.name) == QLatin1String("DisableTaskMgr") ? 0 : 1)))
            << p.name;
    }
    ASSERT_EQ(provider.applied.size(), 5);
    EXPECT_EQ(provider.applied.at(0), qMakePair(QStringLiteral("NoLogoff"), qint32(1)));
    EXPECT_EQ(provider.applied.at(2), qMakePair(QStringLiteral("DisableTaskMgr"), qint32(0)));
    // The temporary folder is deleted as this test ends, so the store must not keep its path.
    RegistryStore::setFolder(QString());
}

TEST(GSettingsLockDown, AppliesWhatTheDesktopOffers)
{
    if (!GSettingsLockDown::available())
        GTEST_SKIP() << "org.gnome.desktop.lockdown is not installed";
    GSettingsLockDown provider;
    const struct {
        const char* policy;
        const char* key;
    } mapped[] = {
        {"NoLogoff", "disable-log-out"},
        {"DisableLockWorkstation", "disable-lock-screen"},
        {"DisableChangePassword", "user-administration-disabled"},
    };
    // Going to true and then to false shows that both writes happen, whatever the schema's default
    // is.
    for (const auto& m : mapped) {
        EXPECT_TRUE(provider.apply(QString::fromLatin1(m.policy), 1)) << m.policy;
        EXPECT_TRUE(desktopValue(m.key)) << m.key;
        EXPECT_TRUE(provider.apply(QString::fromLatin1(m.policy), 2)) << m.policy; // only 1 sets
        EXPECT_FALSE(desktopValue(m.key)) << m.key;
    }
    // The loop left this key false, and the file check below looks for true.
    EXPECT_TRUE(provider.apply(QStringLiteral("NoLogoff"), 1));
    // The keyfile holds what the desktop reads.
    QFile keyfile(configHome->filePath(QStringLiteral("glib-2.0/settings/keyfile")));
    ASSERT_TRUE(keyfile.open(QIODevice::ReadOnly));
    const QByteArray content = keyfile.readAll();
    EXPECT_TRUE(content.contains("[org/gnome/desktop/lockdown]"));
    EXPECT_TRUE(content.contains("disable-log-out=true"));

    // No desktop counterpart: recorded only.
    EXPECT_FALSE(provider.apply(QStringLiteral("NoClose"), 1));
    EXPECT_FALSE(provider.apply(QStringLiteral("DisableTaskMgr"), 1));
}

} // namespace

int main(int argc, char** argv)
{
    // Lives until RUN_ALL_TESTS has returned, so configHome stays valid for the tests.
    QTemporaryDir home;
    configHome = &home;
    qputenv("GSETTINGS_BACKEND", "keyfile");
    // The keyfile backend keeps its file below this folder, so the user's own settings stay
    // untouched.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
