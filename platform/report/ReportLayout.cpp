#include "platform/report/ReportLayout.h"

#include "common/FreedMemory.h"
#include "common/ReleaseElsewhere.h"

#include <QPaintDevice>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace cafe::report {

namespace {

// Widths kept per font; past it the store starts afresh, so that a year of dates and times that never come back
// does not pile up.
constexpr qsizetype kKept = 50000;
// Distinct texts of a font after which its plain texts are placed without shaping; below it, checking the font's
// pairs of characters would cost more than it saves.
constexpr qsizetype kPlainAfter = 200;

QFont makeFont(double points, bool bold, const QPaintDevice& device)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return QFont(font, &device);
}

// Lines looked at for the columns' widths; a long report's later lines are cut to them.
constexpr int kMeasuredRows = 2000;
// The body text's usual size, and the smallest it is made to fit a wide report on the page.
constexpr double kBodyPoints = 9;
constexpr double kSmallestPoints = 6.5;

} // namespace

void GlyphBatch::add(QPainter& painter, const QPointF& baseline, const QGlyphRun& run)
{
    if (!m_glyphs.isEmpty() && !(run.rawFont() == m_font))
        flush(painter);
    if (m_glyphs.isEmpty())
        m_font = run.rawFont();
    m_glyphs.append(run.glyphIndexes());
    for (const QPointF& p : run.positions())
        m_positions.append(p + baseline);
}

void GlyphBatch::flush(QPainter& painter)
{
    if (m_glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_font);
    run.setGlyphIndexes(m_glyphs);
    run.setPositions(m_positions);
    painter.drawGlyphRun(QPointF(0, 0), run);
    m_glyphs.clear();
    m_positions.clear();
}

TextWidths::TextWidths(const QFont& font) : m_font(font), m_metrics(font) {}

const PlainGlyphs* TextWidths::plain()
{
    if (!m_plain && m_texts.size() >= kPlainAfter)
        m_plain = PlainGlyphs::forFont(m_font);
    return m_plain.get();
}

TextWidths::Measured& TextWidths::measured(const QString& text)
{
    if (const auto it = m_texts.find(text); it != m_texts.end())
        return *it;
    if (m_texts.size() >= kKept) {
        m_texts.clear();
        m_fitted.clear();
    }
    return *m_texts.insert(text, {m_metrics.horizontalAdvance(text), 0, {}});
}

double TextWidths::advance(const QString& text)
{
    if (const PlainGlyphs* p = plain())
        if (const std::optional<double> width = p->advance(text))
            return *width;
    return measured(text).advance;
}

QString TextWidths::fitted(const QString& text, double width)
{
    if (advance(text) <= width)
        return text;
    QHash<double, QString>& widths = m_fitted[text];
    if (const auto it = widths.constFind(width); it != widths.constEnd())
        return *it;
    return *widths.insert(width, m_metrics.elidedText(text, Qt::ElideRight, width));
}

void TextWidths::draw(QPainter& painter, GlyphBatch& batch, const QPointF& baseline, const QString& text)
{
    if (const PlainGlyphs* p = plain()) {
        if (const std::optional<QGlyphRun> run = p->place(text)) {
            batch.add(painter, baseline, *run);
            return;
        }
    }
    // Separators would break the one line of glyphs.
    if (text.contains(QChar::LineSeparator) || text.contains(QChar::ParagraphSeparator)) {
        batch.flush(painter);
        painter.drawText(baseline, text);
        return;
    }
    // Drawn as glyphs of this font, so that a preview's painter on the screen shows the text at the size it was laid
    // out in, not at the screen's resolution. A text that comes back keeps its glyphs for every later drawing.
    Measured& m = measured(text);
    QList<QGlyphRun> shaped;
    if (m.glyphs.isEmpty()) {
        shaped = shapedLine(text, m_font);
        if (++m.drawn >= 2)
            m.glyphs = shaped;
    }
    const QList<QGlyphRun>& runs = m.glyphs.isEmpty() ? shaped : m.glyphs;
    if (runs.isEmpty()) { // blanks alone, as they always were
        batch.flush(painter);
        painter.drawText(baseline, text);
        return;
    }
    for (const QGlyphRun& run : runs)
        batch.add(painter, baseline, run);
}

// What a page holds, top to bottom: the title block, a section's headings, rules, lines and the foot.
struct ReportLayout::Placed {
    enum class What : quint8 { Title, Subtitle, SectionHeading, ColumnHeadings, Rule, Line, Foot };
    What what;
    int section; // the section of headings, rules and lines
    int index;   // the subtitle's or the line's
    double y;
};

// Walks the document once and places every line; a line that would reach the foot starts a new page, which repeats
// the title block and the section's headings.
class ReportLayout::Builder {
public:
    explicit Builder(ReportLayout& layout) : m(layout)
    {
        m_bottom = m.m_height - m.m_lineHeight * 1.5; // the foot line's room
    }

    void run()
    {
        startPage();
        for (int s = 0; s < m.m_doc.sections.size(); ++s) {
            const ReportSection& section = m.m_doc.sections.at(s);
            // A section's heading, column headings and first line stay together.
            if (m_y + m.m_lineHeight * 3.5 > m_bottom && m_y > m_bodyTop)
                nextPage();
            else if (m_y > m_bodyTop)
                m_y += m.m_lineHeight * 0.5;
            sectionHeading(s);
            for (int i = 0; i < section.lines.size(); ++i) {
                if (m_y + m.m_lineHeight > m_bottom) {
                    nextPage();
                    sectionHeading(s);
                }
                line(s, i);
            }
        }
        foot();
    }

private:
    void place(Placed::What what, int section = 0, int index = 0) { m.m_placed.append({what, section, index, m_y}); }

    void startPage()
    {
        m.m_pageStarts.append(m.m_placed.size());
        m_y = 0;
        place(Placed::What::Title);
        m_y += m.m_title->metrics().height() * 1.2;
        for (int i = 0; i < m.m_doc.subtitles.size(); ++i) {
            place(Placed::What::Subtitle, 0, i);
            m_y += m.m_subtitle->metrics().height() * 1.15;
        }
        m_y += m.m_lineHeight * 0.5;
        m_bodyTop = m_y;
    }

    void sectionHeading(int s)
    {
        if (!m.m_doc.sections.at(s).heading.isEmpty()) {
            place(Placed::What::SectionHeading, s);
            m_y += m.m_lineHeight;
        }
        place(Placed::What::ColumnHeadings, s);
        m_y += m.m_lineHeight;
        rule();
    }

    void rule()
    {
        place(Placed::What::Rule);
        m_y += m.m_lineHeight * 0.15;
    }

    void line(int s, int i)
    {
        using Kind = ReportLine::Kind;
        const Kind kind = m.m_doc.sections.at(s).lines.at(i).kind;
        if (kind == Kind::Group)
            m_y += m.m_lineHeight * 0.3;
        else if (kind == Kind::Total)
            rule();
        place(Placed::What::Line, s, i);
        m_y += m.m_lineHeight;
        if (kind == Kind::Subtotal)
            m_y += m.m_lineHeight * 0.3;
    }

    void foot()
    {
        const double y = m_y;
        m_y = m.m_height - m.m_lineHeight;
        place(Placed::What::Foot);
        m_y = y;
    }

    void nextPage()
    {
        foot();
        startPage();
    }

    ReportLayout& m;
    double m_y = 0, m_bottom = 0, m_bodyTop = 0;
};

namespace {

// The width each column's widest text needs, with the gap after it (headings, totals and the first lines
// measured).
// A text column after a column of figures starts a gap further in: the figures end at their column's right edge,
// and the text would otherwise stand close against them.
double leadOf(const ReportSection& section, qsizetype column, double gap)
{
    const QList<ReportColumn>& columns = section.columns;
    return column > 0 && columns.at(column - 1).alignRight && !columns.at(column).alignRight ? gap : 0.0;
}

// Each column gets the width its widest text needs; room left over goes to the columns by their shares, and too
// little room is taken from the columns wider than their share.
QList<double> columnEdges(const ReportSection& section, const QList<double>& natural, double width)
{
    const qsizetype n = section.columns.size();
    double needed = 0;
    int shares = 0;
    for (qsizetype i = 0; i < n; ++i) {
        needed += natural[i];
        shares += std::max(1, section.columns.at(i).share);
    }
    auto share = [&](qsizetype i) { return double(std::max(1, section.columns.at(i).share)); };
    QList<double> widths(n);
    if (needed <= width) {
        for (qsizetype i = 0; i < n; ++i)
            widths[i] = natural[i] + (width - needed) * share(i) / shares;
    } else {
        // Columns within their share keep their width; the wider ones split what is left.
        double kept = 0, wideShares = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (natural[i] <= width * share(i) / shares)
                kept += natural[i];
            else
                wideShares += share(i);
        }
        for (qsizetype i = 0; i < n; ++i)
            widths[i] = natural[i] <= width * share(i) / shares ? natural[i] : (width - kept) * share(i) / wideShares;
    }
    QList<double> edges{0};
    for (double w : widths)
        edges.append(edges.back() + w);
    return edges;
}

// Lines passed over for each line measured, in the cost of a step.
constexpr int kPassedPerMeasured = 64;

} // namespace

// The width each column's widest text needs, with the gap after it (headings, totals and the first lines
// measured), from where the section stood; false where `budget` ran out first.
bool ReportLayout::measureSome(const ReportSection& section, SectionWidths& w, int& budget)
{
    TextWidths& body = *m_body;
    TextWidths& bold = *m_bold;
    const qsizetype n = section.columns.size();
    if (w.next < 0) {
        w.natural = QList<double>(n, 0.0);
        for (qsizetype i = 0; i < n; ++i)
            w.natural[i] = bold.advance(section.columns.at(i).caption);
        w.next = 0;
    }
    int passed = 0;
    for (; w.next < section.lines.size(); ++w.next) {
        if (budget <= 0)
            return false;
        const ReportLine& line = section.lines.at(w.next);
        const bool row = line.kind == ReportLine::Kind::Row;
        if (line.kind == ReportLine::Kind::Group || line.kind == ReportLine::Kind::Text
            || (row && w.measured >= kMeasuredRows)) {
            if (++passed % kPassedPerMeasured == 0)
                --budget;
            continue;
        }
        if (row)
            ++w.measured;
        TextWidths& font = row ? body : bold;
        for (qsizetype i = 0; i < n && i < line.cells.size(); ++i)
            w.natural[i] = std::max(w.natural[i], font.advance(line.cells.at(i)));
        --budget;
    }
    for (qsizetype i = 0; i < n; ++i)
        w.natural[i] += m_measureGap + leadOf(section, i, m_measureGap);
    return true;
}

ReportLayout::ReportLayout(ReportDocument document, const QPaintDevice& device, Steps steps)
    : m_doc(std::move(document)),
      m_device(&device),
      m_dpiX(device.logicalDpiX()),
      m_dpiY(device.logicalDpiY()),
      m_width(device.width()),
      m_height(device.height()),
      m_title(std::make_unique<TextWidths>(makeFont(14, true, device))),
      m_subtitle(std::make_unique<TextWidths>(makeFont(10, false, device))),
      m_body(std::make_unique<TextWidths>(makeFont(kBodyPoints, false, device))),
      m_bold(std::make_unique<TextWidths>(makeFont(kBodyPoints, true, device)))
{
    startMeasuring();
    if (steps == Steps::AtOnce)
        step(std::numeric_limits<int>::max());
}

void ReportLayout::startMeasuring()
{
    m_widths = QList<SectionWidths>(m_doc.sections.size());
    m_measuring = 0;
    m_measureGap = m_body->metrics().horizontalAdvance(QStringLiteral("  "));
}

bool ReportLayout::step(int lines)
{
    int budget = std::max(1, lines);
    while (m_phase != Phase::Whole && budget > 0) {
        if (m_measuring < m_doc.sections.size()) {
            if (!measureSome(m_doc.sections.at(m_measuring), m_widths[m_measuring], budget))
                return false;
            ++m_measuring;
        } else {
            measured();
        }
    }
    return whole();
}

void ReportLayout::measured()
{
    if (m_phase == Phase::Measuring) {
        // The body size at which the widest section's texts fit the page's width, between the smallest and the
        // usual size.
        double widest = 0;
        for (const SectionWidths& section : std::as_const(m_widths)) {
            double needed = 0;
            for (double w : section.natural)
                needed += w;
            widest = std::max(widest, needed);
        }
        if (widest > m_width) {
            const double points = std::max(kSmallestPoints, kBodyPoints * m_width / widest);
            m_body = std::make_unique<TextWidths>(makeFont(points, false, *m_device));
            m_bold = std::make_unique<TextWidths>(makeFont(points, true, *m_device));
            m_phase = Phase::MeasuringSmall;
            startMeasuring();
            return;
        }
    }
    m_lineHeight = m_body->metrics().height() * 1.2;
    m_gap = m_measureGap;
    for (qsizetype s = 0; s < m_doc.sections.size(); ++s)
        m_columns.append(columnEdges(m_doc.sections.at(s), m_widths.at(s).natural, m_width));
    m_widths.clear();
    Builder(*this).run();
    m_phase = Phase::Whole;
    m_device = nullptr;
}

ReportLayout::~ReportLayout()
{
    releaseElsewhere(std::move(m_doc));
}

bool ReportLayout::fits(const QPaintDevice& device) const
{
    return device.logicalDpiX() == m_dpiX && device.logicalDpiY() == m_dpiY && device.width() == m_width &&
           device.height() == m_height;
}

void ReportLayout::text(QPainter& painter, TextWidths& font, double y, double left, double right, const QString& s,
                        bool alignRight)
{
    const double width = std::max(0.0, right - left);
    const QString shown = font.fitted(s, width);
    const double x = alignRight ? right - font.advance(shown) : left;
    if (m_painterFont != &font) {
        painter.setFont(font.font());
        m_painterFont = &font;
    }
    font.draw(painter, m_batch, QPointF(x, y + font.metrics().ascent()), shown);
}

void ReportLayout::paintLine(QPainter& painter, const Placed& placed)
{
    using What = Placed::What;
    switch (placed.what) {
    case What::Title:
        text(painter, *m_title, placed.y, 0, m_width, m_doc.title, false);
        return;
    case What::Subtitle:
        text(painter, *m_subtitle, placed.y, 0, m_width, m_doc.subtitles.at(placed.index), false);
        return;
    case What::SectionHeading:
        text(painter, *m_bold, placed.y, 0, m_width, m_doc.sections.at(placed.section).heading, false);
        return;
    case What::ColumnHeadings: {
        const ReportSection& section = m_doc.sections.at(placed.section);
        const QList<double>& edges = m_columns.at(placed.section);
        for (qsizetype i = 0; i < section.columns.size(); ++i) {
            const ReportColumn& c = section.columns.at(i);
            text(painter, *m_bold, placed.y, edges.at(i) + leadOf(section, i, m_gap), edges.at(i + 1) - m_gap,
                 c.caption, c.alignRight);
        }
        return;
    }
    case What::Rule: {
        m_batch.flush(painter);
        QPen pen(Qt::black);
        pen.setWidthF(m_dpiY / 144.0);
        painter.setPen(pen);
        const double y = placed.y - m_lineHeight * 0.1;
        painter.drawLine(QPointF(0, y), QPointF(m_width, y));
        return;
    }
    case What::Line: {
        using Kind = ReportLine::Kind;
        const ReportSection& section = m_doc.sections.at(placed.section);
        const ReportLine& line = section.lines.at(placed.index);
        if (line.kind == Kind::Group || line.kind == Kind::Text) {
            text(painter, line.kind == Kind::Group ? *m_bold : *m_body, placed.y, 0, m_width, line.cells.value(0),
                 false);
            return;
        }
        TextWidths& font = line.kind == Kind::Row ? *m_body : *m_bold;
        const QList<double>& edges = m_columns.at(placed.section);
        for (qsizetype i = 0; i < section.columns.size(); ++i)
            text(painter, font, placed.y, edges.at(i) + leadOf(section, i, m_gap), edges.at(i + 1) - m_gap,
                 line.cells.value(i), section.columns.at(i).alignRight);
        return;
    }
    case What::Foot:
        break;
    }
}

void ReportLayout::paintPage(int index, QPainter& painter)
{
    constexpr double kEndless = 1e12;
    paintPage(index, painter, QRectF(-kEndless, -kEndless, 2 * kEndless, 2 * kEndless));
}

void ReportLayout::paintPage(int index, QPainter& painter, const QRectF& within)
{
    if (index < 0 || index >= pageCount())
        return;
    const qsizetype end = index + 1 < pageCount() ? m_pageStarts.at(index + 1) : m_placed.size();
    // A line is placed by its top; the title's is the tallest, and a rule sits a little above its line.
    const double reach = 2 * std::max(m_lineHeight, m_title->metrics().height());
    m_painterFont = nullptr;
    for (qsizetype i = m_pageStarts.at(index); i < end; ++i) {
        const Placed& placed = m_placed.at(i);
        if (placed.y + reach < within.top() || placed.y - reach > within.bottom())
            continue;
        if (placed.what == Placed::What::Foot)
            text(painter, *m_body, placed.y, 0, m_width,
                 QStringLiteral("Seite %1 von %2").arg(index + 1).arg(pageCount()), true);
        else
            paintLine(painter, placed);
    }
    m_batch.flush(painter);
}

int ReportLayout::paint(QPaintDevice& device)
{
    step(std::numeric_limits<int>::max());
    auto* paged = dynamic_cast<QPagedPaintDevice*>(&device);
    // Qt's PDF engine takes two buffers of 10 MB to compress each page; glibc gave them back after every page and
    // faulted them in anew for the next, which took longer than painting the page.
    freedmemory::keepFreedMemory();
    QPainter painter;
    if (!paged || !painter.begin(&device))
        return 0;
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int page = 0; page < pageCount(); ++page) {
        if (page > 0)
            paged->newPage();
        paintPage(page, painter);
    }
    painter.end();
    return pageCount();
}

} // namespace cafe::report
