// The report programs' search over a large folder tree: 2,000 folders with 50,000 entries in all, the program
// only in the folder searched last. Prints the time of one search.
#include "admin/reports/ReportProgramSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

using cafe::admin::reports::ReportProgramSearch;

// Builds the tree in a temporary directory, which is removed again on return, then times a single
// search over it. The exit code is 0 when the program was found, and 1 when it was not or the
// directory could not be made.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    constexpr int tops = 40;
    constexpr int subs = 49; // 40 top folders with 49 sub-folders each: 2,000 folders
    constexpr int filesPerFolder = 24;
    int entries = 0;
    QString last;
    for (int t = 0; t < tops; ++t) {
        const QString top = QStringLiteral("t%1").arg(t, 3, 10, QLatin1Char('0'));
        // Pass 0 is the top folder itself, so the bound is inclusive: 40 * (49 + 1) = 2,000
        // folders.
        for (int s = 0; s <= subs; ++s) {
            const QString folder = s == 0 ? top : top + QStringLiteral("/s%1").arg(s, 3, 10, QLatin1Char('0'));
            QDir(dir.path()).mkpath(folder);
            // One for the folder and 24 for its files make 25 a folder, 50,000 in all; the program
            // is one more.
            entries += 1;
            for (int f = 0; f < filesPerFolder; ++f) {
                QFile file(QDir(dir.path()).filePath(folder + QStringLiteral("/f%1").arg(f)));
                file.open(QIODevice::WriteOnly);
                ++entries;
            }
            // Ends as t039/s049, the folder made last.
            last = folder;
        }
    }
    QFile program(QDir(dir.path()).filePath(last + QStringLiteral("/Umsatz")));
    program.open(QIODevice::WriteOnly);
    program.close();
    // A newly created file has no execute permission, so it is set here.
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ++entries;

    QElapsedTimer timer;
    timer.start();
    const ReportProgramSearch::Found found = ReportProgramSearch::find({dir.path()}, QStringLiteral("Umsatz"));
    // Taken before the printing, so that only the search is timed.
    const qint64 ms = timer.elapsed();
    out << "programsearchbench: " << tops * (subs + 1) << " folders, " << entries << " entries, match last: " << ms
        << " ms" << (found.isFound() ? "" : " (NOT FOUND)") << Qt::endl;
    return found.isFound() ? 0 : 1;
}
