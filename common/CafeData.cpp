/*
 * Resolves the data folder afresh from the environment at each call and checks it for the
 * database.
 */
#include "common/CafeData.h"

#include <QDir>
#include <QFileInfo>

namespace cafe {

QString cafeDataFolder()
{
    // A variable set to an empty text counts as unset.
    const QString folder = qEnvironmentVariable("CAFE_DATA");
    return folder.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share/cafe") : folder;
}

QString existingCafeDatabase()
{
    const QString path = QDir(cafeDataFolder()).filePath(QStringLiteral("Cafe.db"));
    return QFileInfo(path).isFile() ? path : QString();
}

} // namespace cafe
