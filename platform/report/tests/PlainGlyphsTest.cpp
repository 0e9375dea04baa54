/*
 * Checks PlainGlyphs, which places a text glyph by glyph, against what QTextLayout makes of the
 * same text in the same font. The fixture makes that font for a 300 dpi PDF writer and runs each
 * test twice, regular and bold. Where PlainGlyphs gives a glyph run, it has to equal the shaped
 * one exactly; where the font moves a pair, or the text holds a character outside the given set,
 * it has to give nothing, which leaves the text to shaping.
 */
#include "platform/report/PlainGlyphs.h"
#include "testsupport/UiApplication.h"

#include <QFontMetricsF>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace cafe::report {
namespace {

// The glyphs and their positions from the baseline's left end, as QTextLayout shapes the text.
QGlyphRun shapedRun(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // Text split over several runs, as happens with a fallback font, gives an empty run here, so
    // the comparison fails instead of looking at the first part only.
    if (runs.size() != 1)
        return {};
    QGlyphRun run = runs.first();
    QList<QPointF> positions = run.positions();
    // The layout counts y from the top of the line; less the ascent, a glyph on the baseline has y
    // 0.
    for (QPointF& p : positions)
        p.ry() -= line.ascent();
    run.setPositions(positions);
    return run;
}

class PlainGlyphsTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        test::uiApplication();
        ASSERT_TRUE(dir.isValid());
        writer = std::make_unique<QPdfWriter>(dir.filePath(QStringLiteral("fonts.pdf")));
        writer->setResolution(300);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(9);
        f.setBold(GetParam());
        // Made for the writer, the font takes its resolution: 9 points are 9 * 300 / 72 = 37.5
        // pixels.
        font = QFont(f, writer.get());
    }
    QTemporaryDir dir;
    std::unique_ptr<QPdfWriter> writer;
    QFont font;
};

TEST_P(PlainGlyphsTest, DatesAmountsAndNamesArePlacedAsShapingPlacesThem)
{
    const PlainGlyphs plain(font);
    // Names and English times may hold a pair the font kerns and are then left to shaping; digits never do.
    const QList<std::pair<QString, bool>> texts{
        {QStringLiteral("24.12.2004 12:00:00"), true}, {QStringLiteral("2004-12-24 23:59:59"), true},
        {QStringLiteral("1.234,50 \u20AC"), true},     {QStringLiteral("-12"), true},
        {QStringLiteral("0:30:00"), true},             {QStringLiteral("(3) = 100%"), true},
        {QStringLiteral("7"), true},                   {QStringLiteral("1/2/2004 1:00:00 PM"), false},
        {QStringLiteral("kunde12"), false},            {QStringLiteral("Name12"), false},
        {QStringLiteral("M\u00FCller"), false}};
    int placedNames = 0;
    for (const auto& [text, digits] : texts) {
        const std::optional<QGlyphRun> placed = plain.place(text);
        if (digits)
            ASSERT_TRUE(placed) << text.toStdString();
        else if (!placed)
            continue;
        // Adds 1 for a name or English time that was placed and 0 for a digits text.
        placedNames += !digits;
        const QGlyphRun shaped = shapedRun(text, font);
        EXPECT_EQ(placed->glyphIndexes(), shaped.glyphIndexes()) << text.toStdString();
        EXPECT_EQ(placed->positions(), shaped.positions()) << text.toStdString();
        EXPECT_TRUE(placed->rawFont() == shaped.rawFont()) << text.toStdString();
        EXPECT_EQ(plain.advance(text), QFontMetricsF(font).horizontalAdvance(text)) << text.toStdString();
    }
    // Without this, the loop could skip each text with letters and still pass.
    EXPECT_GT(placedNames, 0);
}

TEST_P(PlainGlyphsTest, AKernedPairOrAnotherCharacterIsLeftToShaping)
{
    // The second argument names the characters to be placed; x, used below, is not among them.
    const PlainGlyphs plain(font, QStringLiteral("AVo-1"));
    const QFontMetricsF metrics(font);
    int kerned = 0;
    for (const QString& text : {QStringLiteral("-A"), QStringLiteral("A-"), QStringLiteral("AV"), QStringLiteral("VA"),
                                QStringLiteral("Vo"), QStringLiteral("oV"), QStringLiteral("1-1"), QStringLiteral("A1")}) {
        double apart = 0;
        for (const QChar c : text)
            apart += metrics.horizontalAdvance(c);
        // The font kerns a text when its width differs from the sum of its characters' single
        // widths.
        const bool moved = metrics.horizontalAdvance(text) != apart;
        kerned += moved;
        const std::optional<QGlyphRun> placed = plain.place(text);
        EXPECT_EQ(bool(placed), !moved) << text.toStdString();
        EXPECT_EQ(bool(plain.advance(text)), !moved) << text.toStdString();
        if (placed) {
            EXPECT_EQ(placed->positions(), shapedRun(text, font).positions()) << text.toStdString();
        }
    }
    EXPECT_GE(kerned, 2) << "the font kerns some of these pairs";
    // One character outside the set refuses the whole text, even behind a known one as in 1x; an
    // empty text gives no run either.
    for (const QString& text : {QStringLiteral("1x"), QStringLiteral("x"), QString()}) {
        EXPECT_FALSE(plain.place(text)) << text.toStdString();
        EXPECT_FALSE(plain.advance(text)) << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(RegularAndBold, PlainGlyphsTest, ::testing::Bool());

} // namespace
} // namespace cafe::report
