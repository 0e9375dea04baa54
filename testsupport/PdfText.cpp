/*
 * Reads a PDF's text back for a test by running pdftotext with "-" as its output file, so that the
 * text comes through standard output.
 */
#include "testsupport/PdfText.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace cafe::test {

QStringList pdfLines(const QString& path)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Also taken when the tool could not be started, since waitForFinished() then returns false.
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext cannot read " << path.toStdString() << ": "
                      << tool.readAllStandardError().toStdString();
        return {};
    }
    QStringList lines;
    for (const QString& line : QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString simple = line.simplified();
        if (!simple.isEmpty())
            lines.append(simple);
    }
    return lines;
}

} // namespace cafe::test
