#pragma once

#include <QString>
#include <QStringList>

namespace cafe::admin::reports {

// Where a stored report program is: searched by its bare file name in the configured folders, folder by
// folder in order; in each folder its own entries first, then its sub-folders sorted by name, depth first,
// never through a symbolic link. The name is compared with the entries' names exactly and never joined to a
// folder as a path, so "..", "." and names holding "/" or NUL never match. An entry of that name that is a
// symbolic link, a folder or not executable is passed over and the search goes on.
class ReportProgramSearch {
public:
    struct Found {
        QString program; // the full path
        QString folder;  // the folder it lies in, its working folder
        bool isFound() const { return !program.isEmpty(); }
    };

    static Found find(const QStringList& folders, const QString& name);
};

} // namespace cafe::admin::reports
