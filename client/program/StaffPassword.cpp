#include "client/program/StaffPassword.h"

#include "client/core/ClientSettings.h"
#include "platform/PasswordHash.h"

#include <QTextStream>

namespace cafe::client {

int storeStaffPassword(QTextStream& input, QTextStream& errors)
{
    QString password = input.readLine();
    if (password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    if (password.isEmpty()) {
        errors << "An empty staff password is not allowed; nothing was stored.\n";
        return 1;
    }
    const QString hash = PasswordHash::hash(password);
    setAdminPasswordSetting(hash);
    // Read back: a settings file that cannot be written still holds the password before.
    if (getAdminPasswordSetting() != hash) {
        errors << "The staff password could not be stored.\n";
        return 1;
    }
    return 0;
}

} // namespace cafe::client
