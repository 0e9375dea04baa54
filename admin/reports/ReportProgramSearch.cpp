/*
 * Looks for an executable by its bare name: find() refuses names that cannot be a single entry,
 * then searchFolder() walks each folder recursively, and the first match ends the search.
 */
#include "admin/reports/ReportProgramSearch.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace cafe::admin::reports {

namespace {

ReportProgramSearch::Found searchFolder(const QString& folder, const QString& name)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    QStringList subFolders;
    ReportProgramSearch::Found found;
    for (const QFileInfo& entry : entries) {
        // isDir() and isFile() follow links, so without this a link to a parent folder could send
        // the recursion round in circles.
        if (entry.isSymLink())
            continue;
        const QString entryName = entry.fileName();
        if (entry.isDir())
            subFolders << entryName;
        else if (!found.isFound() && entryName == name && entry.isFile() && entry.isExecutable())
            found = {entry.filePath(), entry.absolutePath()};
    }
    if (found.isFound())
        return found;
    // The listing came unsorted; this order decides which of two sub-folders holding the name
    // wins, "a" before "b".
    std::sort(subFolders.begin(), subFolders.end());
    for (const QString& sub : subFolders) {
        found = searchFolder(QDir(folder).filePath(sub), name);
        if (found.isFound())
            return found;
    }
    return {};
}

} // namespace

ReportProgramSearch::Found ReportProgramSearch::find(const QStringList& folders, const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QChar(0)))
        return {};
    for (const QString& folder : folders) {
        // QDir takes an empty path as the current directory, which would then be searched.
        if (folder.isEmpty())
            continue;
        const Found found = searchFolder(folder, name);
        if (found.isFound())
            return found;
    }
    return {};
}

} // namespace cafe::admin::reports
