#pragma once

#include <QString>
#include <QStringList>

namespace cafe::test {

// The text of a PDF file as `pdftotext -layout` reads it, one entry per non-empty line, runs of blanks made one
// blank and the ends trimmed. Fails the test (empty list) when the tool cannot read the file.
QStringList pdfLines(const QString& path);

} // namespace cafe::test
