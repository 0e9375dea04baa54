/*
 * Writes a policy value as a boolean GSettings key. apply translates the name through keyFor,
 * confirms that the installed schema has the key, and only then writes; a step that comes up empty
 * makes it return false.
 */
#include "platform/lockdown/GSettingsLockDown.h"

// GLib's headers use "signals" as a field name, which Qt's keyword macro would break.
#undef signals
#include <gio/gio.h>

namespace cafe {

namespace {

constexpr const char* Schema = "org.gnome.desktop.lockdown";

GSettingsSchema* lookupSchema()
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // TRUE also searches the parent sources. The caller must unref a schema that is found.
    return source ? g_settings_schema_source_lookup(source, Schema, TRUE) : nullptr;
}

} // namespace

bool GSettingsLockDown::available()
{
    GSettingsSchema* schema = lookupSchema();
    if (!schema)
        return false;
    g_settings_schema_unref(schema);
    return true;
}

QString GSettingsLockDown::keyFor(const QString& name)
{
    if (name.compare(QLatin1String("NoLogoff"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("disable-log-out");
    if (name.compare(QLatin1String("DisableLockWorkstation"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("disable-lock-screen");
    if (name.compare(QLatin1String("DisableChangePassword"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("user-administration-disabled");
    return {};
}

bool GSettingsLockDown::apply(const QString& name, qint32 value)
{
    const QString key = keyFor(name);
    if (key.isEmpty())
        return false;
    GSettingsSchema* schema = lookupSchema();
    if (!schema)
        return false;
    const QByteArray keyName = key.toLatin1();
    const bool known = g_settings_schema_has_key(schema, keyName.constData());
    g_settings_schema_unref(schema);
    // GLib ends the program for a missing schema or key instead of returning an error, hence both
    // checks before g_settings_new.
    if (!known)
        return false;
    GSettings* settings = g_settings_new(Schema);
    const bool written = g_settings_set_boolean(settings, keyName.constData(), value == 1);
    // Writes reach the backend asynchronously, so this waits for them before returning.
    g_settings_sync();
    g_object_unref(settings);
    return written;
}

} // namespace cafe
