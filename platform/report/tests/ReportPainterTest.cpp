/*
 * Follows a report from its ReportDocument to paper and screen: the PDF file, the layout made at
 * once or in steps, the painted page, and the preview with its keys, print dialog and parent
 * widget. The documents come from longReport, changed where a test needs a special cell or column.
 * The PDF tests read the text lines back from the written file, the layout tests paint into images
 * and compare pixels, and the preview tests drive the widgets by keys and timers. A dialog that
 * blocks its caller is answered by a timer started before the call that opens it.
 */
#include "platform/report/FakeReportViewer.h"
#include "platform/report/PdfReport.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPageView.h"
#include "platform/report/ReportPreview.h"
#include "testsupport/PdfText.h"
#include "testsupport/UiApplication.h"

#include <QApplication>
#include <QDialog>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolBar>
#include <QSet>

#include <gtest/gtest.h>

namespace cafe::report {
namespace {

using Kind = ReportLine::Kind;

// Builds one section with three columns whose widths stand as 2 to 6 to 3, then the numbered rows
// and a total. Each row holds 1,00 €, so the total is the row count: 150 rows give 150,00 €. With
// 0 rows only the total line is left.
ReportDocument longReport(int rows)
{
    ReportDocument doc;
    doc.name = QStringLiteral("RPT_Test");
    doc.title = QStringLiteral("Testbericht");
    doc.subtitles = {QStringLiteral("Zeitraum: 24.12.2004 12:00:00 bis 24.12.2004 23:59:59")};
    ReportSection s;
    s.columns = {{QStringLiteral("Nummer"), 2, false}, {QStringLiteral("Name"), 6, false},
                 {QStringLiteral("Betrag"), 3, true}};
    for (int i = 1; i <= rows; ++i)
        s.lines.append({Kind::Row, {QString::number(i), QStringLiteral("Zeile%1").arg(i), QStringLiteral("1,00 €")}});
    s.lines.append({Kind::Total, {QStringLiteral("Gesamt"), {}, QStringLiteral("%1,00 €").arg(rows)}});
    doc.sections.append(s);
    return doc;
}

class ReportPainterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fonts and widgets need the application object, so it is made before a test builds a
        // document's layout or preview.
        test::uiApplication();
        ASSERT_TRUE(dir.isValid());
    }
    // Writes the report as a PDF and gives back its text lines in page order. The file is named
    // after the document, so a second call with the same name in one test writes to the same path.
    QStringList linesOf(const ReportDocument& doc)
    {
        const QString path = dir.filePath(doc.name + QStringLiteral(".pdf"));
        writeReportPdf(doc, path);
        return test::pdfLines(path);
    }
    QTemporaryDir dir;
};

TEST_F(ReportPainterTest, EveryPageRepeatsTheHeadingsAndCountsThePages)
{
    const QStringList lines = linesOf(longReport(150));
    // The title stands once on each page, so its count is the number of pages; the other headings
    // are held against it.
    const qsizetype pages = lines.count(QStringLiteral("Testbericht"));
    ASSERT_GE(pages, 3);
    EXPECT_EQ(lines.count(QStringLiteral("Nummer Name Betrag")), pages);
    EXPECT_EQ(lines.count(QStringLiteral("Zeitraum: 24.12.2004 12:00:00 bis 24.12.2004 23:59:59")), pages);
    for (qsizetype p = 1; p <= pages; ++p)
        EXPECT_TRUE(lines.contains(QStringLiteral("Seite %1 von %2").arg(p).arg(pages))) << p;
    // Every row once, in order, one line each.
    qsizetype at = 0;
    for (int i = 1; i <= 150; ++i) {
        const qsizetype found = lines.indexOf(QStringLiteral("%1 Zeile%1 1,00 €").arg(i), at);
        // A missing row gives -1. For the first row at - 1 is -1 as well, so the strict comparison
        // catches that too; later rows are searched from the last find on, which proves their
        // order.
        ASSERT_GT(found, at - 1) << i;
        at = found;
    }
    // The very last line is the page count, so the total is the one before it.
    EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("Gesamt 150,00 €"));
}

TEST_F(ReportPainterTest, ACellTooLongForItsColumnIsCutBeforeTheNextOne)
{
    ReportDocument doc = longReport(0);
    // Put before the total, this row has 300 digits in a column that gets 2 of 11 parts of the
    // width.
    doc.sections[0].lines.prepend({Kind::Row, {QStringLiteral("1234567890").repeated(30),
                                               QStringLiteral("Name"), QStringLiteral("2,00 €")}});
    const QStringList lines = linesOf(doc);
    // The row is found by its last cell, as the first one is cut; the total ends in 0,00 € and
    // does not match.
    const auto row = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.endsWith("2,00 €"); });
    ASSERT_NE(row, lines.end());
    EXPECT_TRUE(row->endsWith(QStringLiteral(" Name 2,00 €"))) << row->toStdString();
    EXPECT_TRUE(row->startsWith(QStringLiteral("1234"))) << row->toStdString();
    // Uncut, the digits would end in 4567890 right before the name.
    EXPECT_FALSE(row->contains(QStringLiteral("4567890 Name"))) << row->toStdString();
}

TEST_F(ReportPainterTest, AnEmptyReportIsOnePageWithTitleAndTotals)
{
    const QStringList lines = linesOf(longReport(0));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Testbericht"),
                                  QStringLiteral("Zeitraum: 24.12.2004 12:00:00 bis 24.12.2004 23:59:59"),
                                  QStringLiteral("Nummer Name Betrag"), QStringLiteral("Gesamt 0,00 €"),
                                  QStringLiteral("Seite 1 von 1")}));
}

TEST_F(ReportPainterTest, ARepeatedTextIsCutToTheWidthOfEachColumnItStandsIn)
{
    ReportDocument doc = longReport(0);
    const QString text = QStringLiteral("Abcdefghij").repeated(20);
    doc.sections[0].columns = {{QStringLiteral("Kurz"), 1, false}, {QStringLiteral("Lang"), 3, false}};
    // Replaces the lines, the total included, by three equal rows, so the same 200 characters
    // stand in a narrow and a wide column, row after row.
    doc.sections[0].lines = QList<ReportLine>(3, {Kind::Row, {text, text}});
    QStringList rows = linesOf(doc).filter(QRegularExpression(QStringLiteral("^Abcd")));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.count(rows.first()), 3) << "a text cut once is cut alike where it comes back";
    // The text itself holds no blank, so a split at blanks gives one piece for each cell.
    const QStringList cells = rows.first().split(QLatin1Char(' '));
    ASSERT_EQ(cells.size(), 2) << rows.first().toStdString();
    EXPECT_TRUE(cells[0].endsWith(QChar(0x2026)) && cells[1].endsWith(QChar(0x2026))) << rows.first().toStdString();
    // The second column is three times as wide as the first; asking only for more than twice the
    // characters leaves room for the ellipsis and the space between columns.
    EXPECT_LT(cells[0].size() * 2, cells[1].size()) << "each column cuts the text to its own width";
}

TEST_F(ReportPainterTest, ThePreviewPrintsTheSameReportAsItsPdf)
{
    ReportDocument doc = longReport(150);
    // A name of 300 characters brings a cut cell into the comparison of print and PDF.
    doc.sections[0].lines[5].cells[1] = QStringLiteral("Name ").repeated(60);
    const QStringList written = linesOf(doc);
    ReportPreview preview(doc);
    preview.show();
    QApplication::setActiveWindow(&preview);
    // A page further on is painted first, as when the staff turn to it at once.
    preview.findChild<ReportPageView*>()->setCurrentPage(3);
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    preview.printer()->setOutputFormat(QPrinter::PdfFormat);
    preview.printer()->setOutputFileName(printed);
    QTimer poll;
    // The print dialog runs its own event loop inside the key press below, which returns only when
    // the dialog is closed. So a timer has to accept it; a line after the key press would come too
    // late.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    poll.start(10);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &preview, Qt::Key_P,
                    Qt::ControlModifier);
    poll.stop();
    EXPECT_FALSE(preview.isVisible()) << "a print closes the preview";
    // Equal line lists mean the same page breaks, headings, cuts and page counts in both outputs.
    EXPECT_EQ(test::pdfLines(printed), written);
}

TEST_F(ReportPainterTest, APageOnTheScreenShowsItsTextsAtTheirSizeTheFirstTimeAndAgain)
{
    // The layout is made for the PDF's 300 dpi and painted scaled onto a screen's image, as the preview does: a text
    // is drawn in the layout's font there, whether it is drawn for the first time or comes back.
    ReportDocument doc = longReport(40);
    doc.sections[0].lines[3].cells[1] = QStringLiteral("Vorname W\u00FCrfel"); // kerned, so not placed glyph by glyph
    QPdfWriter writer(dir.filePath(QStringLiteral("layout.pdf")));
    writer.setResolution(300);
    // Resolution and page layout are set before the ReportLayout is made, since it is made for
    // this writer's page.
    writer.setPageLayout(ReportPainter::pageLayout(doc));
    ReportLayout layout(doc, writer);
    const auto paintOnScreen = [&] {
        // Multiplied before the division, as 96 / 300 alone is 0 in integers: 2400 dots become 768
        // pixels. The painter is scaled by the same ratio, so the layout's page fills the image.
        QImage image(writer.width() * 96 / 300, writer.height() * 96 / 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(96.0 / 300, 96.0 / 300);
        layout.paintPage(0, painter);
        return image;
    };
    const QImage first = paintOnScreen();
    EXPECT_TRUE(first == paintOnScreen()) << "the page looks the same painted again";
}

// Laid out a few lines at a time, a report comes out as laid out at once: the same pages with the same widths, also
// where the usual size is too wide and the texts are measured again smaller.
TEST_F(ReportPainterTest, ALayoutMadeInStepsPaintsThePagesOfOneMadeAtOnce)
{
    ReportDocument wide = longReport(2600);
    wide.sections[0].lines[2100].cells[1] = QStringLiteral("Breit ").repeated(80); // past the measured rows: no part
    // This 200-character cell is among the measured rows and makes the usual size too wide. The
    // long one at index 2100 lies behind the first 2,000 rows and has no say in the widths.
    wide.sections[0].lines[7].cells[1] = QStringLiteral("Name ").repeated(40);
    // A second section lets the steps cross from one section's lines to the next.
    wide.sections.append(longReport(30).sections.first());
    for (const auto& [doc, smaller] : {std::pair{longReport(2600), false}, std::pair{wide, true}}) {
        QPdfWriter writer(dir.filePath(QStringLiteral("steps.pdf")));
        writer.setResolution(300);
        writer.setPageLayout(ReportPainter::pageLayout(doc));
        ReportLayout atOnce(doc, writer);
        // With Steps::Later nothing is laid out yet, so there are no pages until step() has said
        // that the layout is whole.
        ReportLayout inSteps(doc, writer, ReportLayout::Steps::Later);
        EXPECT_EQ(inSteps.pageCount(), 0);
        bool wentSmaller = false;
        int steps = 0;
        // step() returns true once the layout is whole. The bound of 1000 turns a layout that
        // never gets there into a failed check instead of an endless loop.
        while (!inSteps.step(100) && steps < 1000) {
            // The phase is looked at between the steps, because measuring at the smaller size is
            // over by the time the layout is whole.
            wentSmaller = wentSmaller || inSteps.phase() == ReportLayout::Phase::MeasuringSmall;
            ++steps;
        }
        ASSERT_TRUE(inSteps.whole());
        // 2,000 rows by 100 make about 20 steps; the check asks for more than 10 and so does not
        // hang on the exact number.
        EXPECT_GT(steps, 10) << "the first 2,000 rows a hundred at a time";
        EXPECT_EQ(wentSmaller, smaller);
        ASSERT_EQ(inSteps.pageCount(), atOnce.pageCount());
        const auto page = [&](ReportLayout& layout, int index) {
            QImage image(writer.width() / 4, writer.height() / 4, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.scale(0.25, 0.25);
            layout.paintPage(index, painter);
            return image;
        };
        // The first two pages and the last: a difference in widths shows on each of them, and one
        // in page breaks adds up towards the end.
        for (const int index : {0, 1, atOnce.pageCount() - 1})
            EXPECT_TRUE(page(inSteps, index) == page(atOnce, index)) << index << (smaller ? " smaller" : "");
    }
}

// A view that shows a band of a page paints that band as the whole page would, and nothing far from it.
TEST_F(ReportPainterTest, ABandOfAPageIsPaintedAsTheWholePageAndNothingFarFromIt)
{
    const ReportDocument doc = longReport(300);
    QPdfWriter writer(dir.filePath(QStringLiteral("band.pdf")));
    writer.setResolution(300);
    writer.setPageLayout(ReportPainter::pageLayout(doc));
    ReportLayout layout(doc, writer);
    ASSERT_GE(layout.pageCount(), 2);
    // In the layout's own units: the full width, from 40 to 50 percent of the page's height.
    const QRectF band(0, writer.height() * 0.4, writer.width(), writer.height() * 0.1);
    const auto paint = [&](bool onlyBand, bool clipped) {
        QImage image(writer.width() / 4, writer.height() / 4, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(0.25, 0.25);
        // Set after the scaling, so the clip is read in the layout's units like the band itself.
        if (clipped)
            painter.setClipRect(band);
        if (onlyBand)
            layout.paintPage(1, painter, band);
        else
            layout.paintPage(1, painter);
        return image;
    };
    // Lines at the band's edge may be painted beyond it. The clip takes that away from both
    // images, so only the band is compared.
    EXPECT_TRUE(paint(true, true) == paint(false, true));
    // The page's title block, far above the band.
    const QRect top(0, 0, writer.width() / 4, writer.height() / 4 / 10);
    const QImage whole = paint(false, false).copy(top);
    // Painted without the clip; otherwise the top would stay white whatever paintPage did.
    const QImage onlyBand = paint(true, false).copy(top);
    QImage white(top.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    // Shows that the whole page does paint something there; without it, the white top below would
    // prove nothing.
    EXPECT_FALSE(whole == white);
    EXPECT_TRUE(onlyBand == white);
}

// A long report's preview opens before its layout is whole, the window thread free between the steps, and shows
// its pages once it is; a short one opens laid out.
TEST_F(ReportPainterTest, ALongReportsPreviewOpensAtOnceAndShowsItsPagesWhenLaidOut)
{
    // Not even shown: a report this short has its pages when the constructor returns.
    ReportPreview shortOne(longReport(150));
    EXPECT_GE(shortOne.findChild<ReportPageView*>()->pageCount(), 3);

    ReportPreview preview(longReport(5000));
    preview.show();
    auto* pages = preview.findChild<ReportPageView*>();
    ASSERT_NE(pages, nullptr);
    // Showing the preview does not wait for the layout; the pages come only with later turns of
    // the event loop.
    EXPECT_EQ(pages->pageCount(), 0);
    int turns = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++turns; });
    // An interval of 0 fires once the event loop gets its turn, so the count tells whether other
    // timers ran while the layout was made.
    beat.start(0);
    // Ends when the pages are there, or after 30 seconds, so that a layout that never ends fails
    // the next check instead of hanging.
    for (QDeadlineTimer guard(30000); pages->pageCount() == 0 && !guard.hasExpired();)
        QApplication::processEvents();
    beat.stop();
    ASSERT_GT(pages->pageCount(), 50);
    EXPECT_GT(turns, 1) << "timers ran between the steps";
    EXPECT_EQ(pages->currentPage(), 1);
    EXPECT_EQ(preview.findChild<QLabel*>(QStringLiteral("pageNumber"))->text(),
              QStringLiteral(" 1 / %1 ").arg(pages->pageCount()));
    pages->setCurrentPage(pages->pageCount());
    EXPECT_EQ(pages->currentPage(), pages->pageCount());
}

TEST_F(ReportPainterTest, TheFakeViewerKeepsTheReportAndFailsWhenTold)
{
    FakeReportViewer viewer(dir.path());
    viewer.show(longReport(2));
    ASSERT_EQ(viewer.shown.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("RPT_Test.pdf"))));
    // The next show() throws, and its report is not added to those shown, so the count stays 1.
    viewer.failNext();
    EXPECT_THROW(viewer.show(longReport(2)), ReportError);
    EXPECT_EQ(viewer.shown.size(), 1);
}

TEST_F(ReportPainterTest, ThePreviewBelongsToTheOpenModalDialogAndTakesInputAboveIt)
{
    QWidget main;
    main.show();
    QDialog reportDialog(&main);
    // Shown as modal but not executed, the dialog lets the test go on while it is the active modal
    // widget.
    reportDialog.setModal(true);
    reportDialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &reportDialog);

    QWidget* previewParent = nullptr;
    QWidget* topModal = nullptr;
    bool maximised = false;
    // show() below returns only when the preview is closed, so this is queued first and runs in
    // the preview's event loop. It notes what the checks need while the preview is open, then
    // rejects it; without that, show() would not return.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<ReportPreview*>(QApplication::activeModalWidget());
        if (preview) {
            previewParent = preview->parentWidget();
            topModal = preview;
            maximised = preview->windowState().testFlag(Qt::WindowMaximized);
            preview->reject();
        }
    });
    PreviewReportViewer viewer([&main] { return &main; });
    viewer.show(longReport(3));
    EXPECT_EQ(previewParent, &reportDialog);
    // Only the address is compared; the preview has been closed by then and is not used through
    // this pointer.
    EXPECT_NE(topModal, nullptr);
    EXPECT_TRUE(maximised);
    EXPECT_TRUE(reportDialog.isVisible());
}

TEST_F(ReportPainterTest, WithoutAModalDialogThePreviewBelongsToTheMainWindow)
{
    QWidget main;
    main.show();
    QWidget* previewParent = nullptr;
    // Queued before show() for the same reason as above: the preview is looked at and closed from
    // inside its own event loop.
    QTimer::singleShot(0, [&] {
        if (auto* preview = qobject_cast<ReportPreview*>(QApplication::activeModalWidget())) {
            previewParent = preview->parentWidget();
            preview->reject();
        }
    });
    PreviewReportViewer viewer([&main] { return &main; });
    viewer.show(longReport(3));
    EXPECT_EQ(previewParent, &main);
}

TEST_F(ReportPainterTest, ThePreviewTurnsItsPagesAndPrintsByKeys)
{
    ReportPreview preview(longReport(150));
    preview.show();
    QApplication::setActiveWindow(&preview); // the offscreen platform activates nothing itself
    auto* pages = preview.findChild<ReportPageView*>();
    ASSERT_NE(pages, nullptr);
    ASSERT_GE(pages->pageCount(), 3);
    // Sends a key to the widget with the focus, else to the active window, as a real key would go.
    // The target is looked up at each press, since a key may move the focus.
    const auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    };

    EXPECT_EQ(pages->currentPage(), 1);
    press(Qt::Key_PageDown);
    EXPECT_EQ(pages->currentPage(), 2);
    press(Qt::Key_PageDown);
    EXPECT_EQ(pages->currentPage(), 3);
    press(Qt::Key_PageUp);
    EXPECT_EQ(pages->currentPage(), 2);

    // Ctrl+P leads to the print dialog, where a printer or a PDF file is chosen.
    bool printDialog = false;
    QTimer poll;
    // Rejecting the dialog stands for a cancelled print; the press of Ctrl+P returns only after
    // that.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            printDialog = true;
            dialog->reject();
        }
    });
    poll.start(10);
    press(Qt::Key_P, Qt::ControlModifier);
    poll.stop();
    EXPECT_TRUE(printDialog);
    EXPECT_TRUE(preview.isVisible()) << "a cancelled print leaves the preview open";
}

// Every command of the toolbar has a key, and Tab reaches its buttons from the pages.
TEST_F(ReportPainterTest, EveryPreviewCommandHasAKeyAndTabReachesTheToolbar)
{
    ReportPreview preview(longReport(150));
    preview.show();
    QApplication::setActiveWindow(&preview); // the offscreen platform activates nothing itself
    auto* bar = preview.findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    for (const QAction* action : bar->actions()) {
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->shortcut().isEmpty()) << action->objectName().toStdString();
        }
    }
    QSet<QString> reached;
    // Thirty presses of Tab are meant to go round the window's focus chain; the names land in a
    // set, so a button reached twice does no harm.
    for (int i = 0; i < 30 && QApplication::focusWidget(); ++i) {
        if (auto* button = qobject_cast<QToolButton*>(QApplication::focusWidget()))
            if (button->defaultAction())
                reached << button->defaultAction()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_TRUE(reached.contains(QStringLiteral("actionFitWidth")));
    EXPECT_TRUE(reached.contains(QStringLiteral("actionFitPage")));
}

} // namespace
} // namespace cafe::report
