#pragma once

#include "platform/report/PlainGlyphs.h"
#include "platform/report/ReportDocument.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRawFont>

#include <memory>

class QPaintDevice;
class QPainter;
class QRectF;

namespace cafe::report {

// Glyphs of one font gathered over a page's cells and drawn in one go: for each drawing the PDF engine starts a text
// object and sets its font anew.
class GlyphBatch {
public:
    // Adds the run with its positions from `baseline`; what was gathered in another font is drawn first.
    void add(QPainter& painter, const QPointF& baseline, const QGlyphRun& run);
    void flush(QPainter& painter);

private:
    QRawFont m_font;
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
};

// One font's texts measured once, and their glyphs kept once they come back: a report repeats its names, amounts and
// dates on page after page, and a cell's text is measured for its column and again where it is painted.
// In a long report, plain texts (dates, times, numbers, most names) are placed glyph by glyph without being shaped.
class TextWidths {
public:
    explicit TextWidths(const QFont& font);

    const QFont& font() const { return m_font; }
    const QFontMetricsF& metrics() const { return m_metrics; }
    double advance(const QString& text);
    // The text, or its start with an ellipsis where it is wider than `width`.
    QString fitted(const QString& text, double width);
    // Paints the text with its baseline's left end at `baseline`, or gathers its glyphs in `batch`; the painter's
    // font is this one.
    void draw(QPainter& painter, GlyphBatch& batch, const QPointF& baseline, const QString& text);

private:
    struct Measured {
        double advance = 0;
        int drawn = 0;
        QList<QGlyphRun> glyphs; // with their positions from the baseline's left end, once drawn twice
    };
    Measured& measured(const QString& text);
    const PlainGlyphs* plain();

    QFont m_font;
    QFontMetricsF m_metrics;
    std::shared_ptr<const PlainGlyphs> m_plain; // once the font has many texts
    QHash<QString, Measured> m_texts;
    QHash<QString, QHash<double, QString>> m_fitted;
};

// A report laid out for a device's resolution and printable area: the columns' widths and which lines fall where on
// which page. Pages are painted from it one at a time, so a preview paints a page when it is first shown and a PDF
// is written page by page from the same layout.
//
// Measuring the columns' texts takes most of the time, so a preview measures a few lines a turn of the event loop:
// Measuring      the columns' widths at the usual body size
// MeasuringSmall again at a smaller size, the usual one being too wide for the page
// Whole          widths set and every line placed; pages count from here
class ReportLayout {
public:
    enum class Steps { AtOnce, Later };
    enum class Phase { Measuring, MeasuringSmall, Whole };
    // With Steps::Later the layout is whole after enough step() calls, the device living until then.
    ReportLayout(ReportDocument document, const QPaintDevice& device, Steps steps = Steps::AtOnce);
    ~ReportLayout();
    ReportLayout(const ReportLayout&) = delete;
    ReportLayout& operator=(const ReportLayout&) = delete;

    // Measures about `lines` more lines (those past the measured ones and the lines passed over count a little);
    // true once the layout is whole.
    bool step(int lines);
    Phase phase() const { return m_phase; }
    bool whole() const { return m_phase == Phase::Whole; }

    const ReportDocument& document() const { return m_doc; }
    // 0 until whole.
    int pageCount() const { return int(m_pageStarts.size()); }
    // Whether the layout serves that device: the same resolution and printable area.
    bool fits(const QPaintDevice& device) const;
    // Paints page `index` (from 0) with the painter's origin at the printable area's top left, in device units.
    void paintPage(int index, QPainter& painter);
    // The same, only the lines that reach into `within` (same units): a view shows a part of a page.
    void paintPage(int index, QPainter& painter, const QRectF& within);
    // Paints every page on the device, laid out whole first; the number of pages, 0 when the device cannot be
    // painted on.
    int paint(QPaintDevice& device);

private:
    class Builder;
    struct Placed;
    // A section's widths, measured some lines at a time.
    struct SectionWidths {
        QList<double> natural;
        qsizetype next = -1; // the next line; -1 before the captions
        int measured = 0;    // rows
    };

    // The section's widths from where it stood; false where `budget` (lines) ran out first.
    bool measureSome(const ReportSection& section, SectionWidths& w, int& budget);
    // Every section measured: on at a smaller size, or the columns set and the lines placed.
    void measured();
    void startMeasuring();

    void paintLine(QPainter& painter, const Placed& placed);
    void text(QPainter& painter, TextWidths& font, double y, double left, double right, const QString& s,
              bool alignRight);

    ReportDocument m_doc;
    Phase m_phase = Phase::Measuring;
    const QPaintDevice* m_device; // until whole
    QList<SectionWidths> m_widths;
    qsizetype m_measuring = 0; // the section
    double m_measureGap = 0;
    int m_dpiX = 0, m_dpiY = 0;
    double m_width = 0, m_height = 0;
    double m_lineHeight = 0, m_gap = 0;
    std::unique_ptr<TextWidths> m_title, m_subtitle, m_body, m_bold;
    QList<QList<double>> m_columns; // each section's column edges
    QList<Placed> m_placed;
    QList<qsizetype> m_pageStarts; // each page's first entry in m_placed
    const TextWidths* m_painterFont = nullptr;
    GlyphBatch m_batch;
};

} // namespace cafe::report
