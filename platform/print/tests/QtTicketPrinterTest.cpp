/*
 * Prints a ticket into a PDF and reads its text back with pdftotext, then checks that an unknown
 * printer name is refused. Both tests call app() first, because Qt's fonts and printing need an
 * application object.
 */
#include "platform/print/QtTicketPrinter.h"
#include "testsupport/WaitFor.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cafe {
namespace {

QGuiApplication& app()
{
    // QGuiApplication keeps references to argc and argv, so they must live as long as it does; the
    // object is created once and shared by the tests.
    static int argc = 1;
    static char name[] = "print_tests";
    static char* argv[] = {name, nullptr};
    static auto* a = new QGuiApplication(argc, argv);
    return *a;
}

// The PDF's text as pdftotext extracts it, with runs of white space made one blank.
QString pdfWords(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(cafe::test::ProgramWaitMs));
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

TEST(QtTicketPrinter, LinesInTheirFontsReachThePdfInOrder)
{
    app();
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: scripts/install-deps.sh";
    QTemporaryDir dir;
    QtTicketPrinter printer;
    printer.setOutputFile(dir.filePath(QStringLiteral("ticket.pdf")));
    printer.setFontSize(12);
    printer.setFontBold(true);
    // The refused command has already opened the document, so the output file must be set before
    // it.
    EXPECT_FALSE(printer.printRaw(QByteArray::fromHex("1b1c700100"))) << "a page takes no printer commands";
    EXPECT_TRUE(printer.printLine(QStringLiteral("Willkommen")));
    // The empty line leaves no trace in the expected text, since simplified() folds line breaks
    // into single blanks.
    EXPECT_TRUE(printer.printLine(QString()));
    printer.setFontName(QStringLiteral("Virtue")); // not installed: the system's fallback prints
    printer.setFontSize(14);
    EXPECT_TRUE(printer.printLine(QStringLiteral("Username:  Tourist7CC")));
    printer.setFontBold(false);
    EXPECT_TRUE(printer.printLine(QStringLiteral("Amount:      5,00 €")));
    // The PDF is complete only after endDoc(), so it is read afterwards.
    EXPECT_TRUE(printer.endDoc());
    EXPECT_EQ(pdfWords(dir.filePath(QStringLiteral("ticket.pdf"))),
        QStringLiteral("Willkommen Username: Tourist7CC Amount: 5,00 €"));
    EXPECT_FALSE(printer.endDoc()) << "no document is open";
}

TEST(QtTicketPrinter, ANameThatIsNotInstalledExactlyIsNotSelected)
{
    app();
    QtTicketPrinter printer;
    const QStringList installed = printer.printers();
    EXPECT_FALSE(printer.selectPrinter(QStringLiteral("NoSuchPrinter-%1").arg(installed.size())));
    // A refused name leaves the selection as it was, here empty for the default printer.
    EXPECT_EQ(printer.currentPrinter(), QString());
}

} // namespace
} // namespace cafe
