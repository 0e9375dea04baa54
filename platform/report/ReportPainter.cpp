#include "platform/report/ReportPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace cafe::report {

namespace {

QFont makeFont(double points, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Lines looked at for the columns' widths; a long report's later lines are cut to them.
constexpr int kMeasuredRows = 2000;
// The body text's usual size, and the smallest it is made to fit a wide report on the page.
constexpr double kBodyPoints = 9;
constexpr double kSmallestPoints = 6.5;

// One pass over the document. Without a painter it only counts the pages, so that the painting pass can write
// "Seite n von m".
class Pass {
public:
    Pass(const ReportDocument& document, QPagedPaintDevice& device, QPainter* painter, int totalPages,
         double bodyPoints = kBodyPoints)
        : m_doc(document),
          m_device(device),
          m_painter(painter),
          m_total(totalPages),
          m_title(makeFont(14, true)),
          m_subtitle(makeFont(10, false)),
          m_body(makeFont(bodyPoints, false)),
          m_bold(makeFont(bodyPoints, true)),
          m_titleMetrics(m_title, &device),
          m_subtitleMetrics(m_subtitle, &device),
          m_bodyMetrics(m_body, &device),
          m_boldMetrics(m_bold, &device),
          m_width(device.width()),
          m_height(device.height())
    {
        m_lineHeight = m_bodyMetrics.height() * 1.2;
        m_gap = m_bodyMetrics.horizontalAdvance(QStringLiteral("  "));
        m_bottom = m_height - m_lineHeight * 1.5; // the foot line's room
    }

    // The body size at which the widest section's texts fit the page's width, between the smallest and the
    // usual size.
    double fittingPoints() const
    {
        double widest = 0;
        for (const ReportSection& section : m_doc.sections) {
            double needed = 0;
            for (double w : naturalWidths(section))
                needed += w;
            widest = std::max(widest, needed);
        }
        if (widest <= m_width)
            return kBodyPoints;
        return std::max(kSmallestPoints, kBodyPoints * m_width / widest);
    }

    int run()
    {
        startPage();
        for (const ReportSection& section : m_doc.sections) {
            m_section = &section;
            m_columns = columnEdges(section);
            // A section's heading, column headings and first line stay together.
            if (m_y + m_lineHeight * 3.5 > m_bottom && m_y > m_bodyTop)
                nextPage();
            else if (m_y > m_bodyTop)
                m_y += m_lineHeight * 0.5;
            sectionHeading();
            for (const ReportLine& line : section.lines) {
                if (m_y + m_lineHeight > m_bottom) {
                    nextPage();
                    sectionHeading();
                }
                paintLine(line);
            }
        }
        foot();
        return m_page;
    }

private:
    // Each column gets the width its widest text needs (headings, totals and the first lines measured); room left
    // over goes to the columns by their shares, and too little room takes from every column alike.
    // The width each column's widest text needs, with the gap after it (headings, totals and the first lines
    // measured).
    QList<double> naturalWidths(const ReportSection& section) const
    {
        const qsizetype n = section.columns.size();
        QList<double> natural(n, 0.0);
        const QFontMetricsF& bold = m_boldMetrics;
        const QFontMetricsF& body = m_bodyMetrics;
        for (qsizetype i = 0; i < n; ++i)
            natural[i] = bold.horizontalAdvance(section.columns.at(i).caption);
        int measured = 0;
        for (const ReportLine& line : section.lines) {
            if (line.kind == ReportLine::Kind::Group || line.kind == ReportLine::Kind::Text)
                continue;
            const bool row = line.kind == ReportLine::Kind::Row;
            if (row && ++measured > kMeasuredRows)
                continue;
            const QFontMetricsF& metrics = row ? body : bold;
            for (qsizetype i = 0; i < n && i < line.cells.size(); ++i)
                natural[i] = std::max(natural[i], metrics.horizontalAdvance(line.cells.at(i)));
        }
        for (double& w : natural)
            w += m_gap;
        return natural;
    }

    // Each column gets the width its widest text needs; room left over goes to the columns by their shares, and
    // too little room is taken from the columns wider than their share.
    QList<double> columnEdges(const ReportSection& section) const
    {
        const qsizetype n = section.columns.size();
        const QList<double> natural = naturalWidths(section);
        double needed = 0;
        int shares = 0;
        for (qsizetype i = 0; i < n; ++i) {
            needed += natural[i];
            shares += std::max(1, section.columns.at(i).share);
        }
        auto share = [&](qsizetype i) { return double(std::max(1, section.columns.at(i).share)); };
        QList<double> widths(n);
        if (needed <= m_width) {
            for (qsizetype i = 0; i < n; ++i)
                widths[i] = natural[i] + (m_width - needed) * share(i) / shares;
        } else {
            // Columns within their share keep their width; the wider ones split what is left.
            double kept = 0, wideShares = 0;
            for (qsizetype i = 0; i < n; ++i) {
                if (natural[i] <= m_width * share(i) / shares)
                    kept += natural[i];
                else
                    wideShares += share(i);
            }
            for (qsizetype i = 0; i < n; ++i) {
                widths[i] = natural[i] <= m_width * share(i) / shares ? natural[i]
                                                                       : (m_width - kept) * share(i) / wideShares;
            }
        }
        QList<double> edges{0};
        for (double w : widths)
            edges.append(edges.back() + w);
        return edges;
    }

    const QFontMetricsF& metricsOf(const QFont& font) const
    {
        if (&font == &m_title)
            return m_titleMetrics;
        if (&font == &m_subtitle)
            return m_subtitleMetrics;
        return &font == &m_bold ? m_boldMetrics : m_bodyMetrics;
    }

    void text(const QFont& font, double left, double right, const QString& s, bool alignRight)
    {
        if (!m_painter)
            return;
        if (m_painterFont != &font) {
            m_painter->setFont(font);
            m_painterFont = &font;
        }
        const QFontMetricsF& metrics = metricsOf(font);
        const double width = std::max(0.0, right - left);
        double advance = metrics.horizontalAdvance(s);
        QString shown = s;
        if (advance > width) {
            shown = metrics.elidedText(s, Qt::ElideRight, width);
            advance = metrics.horizontalAdvance(shown);
        }
        const double x = alignRight ? right - advance : left;
        m_painter->drawText(QPointF(x, m_y + metrics.ascent()), shown);
    }

    void startPage()
    {
        m_y = 0;
        const QFontMetricsF& title = m_titleMetrics;
        text(m_title, 0, m_width, m_doc.title, false);
        m_y += title.height() * 1.2;
        const QFontMetricsF& sub = m_subtitleMetrics;
        for (const QString& s : m_doc.subtitles) {
            text(m_subtitle, 0, m_width, s, false);
            m_y += sub.height() * 1.15;
        }
        m_y += m_lineHeight * 0.5;
        m_bodyTop = m_y;
    }

    void sectionHeading()
    {
        if (!m_section->heading.isEmpty()) {
            text(m_bold, 0, m_width, m_section->heading, false);
            m_y += m_lineHeight;
        }
        for (qsizetype i = 0; i < m_section->columns.size(); ++i) {
            const ReportColumn& c = m_section->columns.at(i);
            text(m_bold, m_columns.at(i), m_columns.at(i + 1) - m_gap, c.caption, c.alignRight);
        }
        m_y += m_lineHeight;
        rule(1);
    }

    void rule(double weight)
    {
        if (m_painter) {
            QPen pen(Qt::black);
            pen.setWidthF(weight * m_device.logicalDpiY() / 144.0);
            m_painter->setPen(pen);
            m_painter->drawLine(QPointF(0, m_y - m_lineHeight * 0.1), QPointF(m_width, m_y - m_lineHeight * 0.1));
        }
        m_y += m_lineHeight * 0.15;
    }

    void paintLine(const ReportLine& line)
    {
        using Kind = ReportLine::Kind;
        if (line.kind == Kind::Group || line.kind == Kind::Text) {
            if (line.kind == Kind::Group)
                m_y += m_lineHeight * 0.3;
            text(line.kind == Kind::Group ? m_bold : m_body, 0, m_width, line.cells.value(0), false);
            m_y += m_lineHeight;
            return;
        }
        if (line.kind == Kind::Total)
            rule(1);
        const QFont& font = line.kind == Kind::Row ? m_body : m_bold;
        for (qsizetype i = 0; i < m_section->columns.size(); ++i) {
            text(font, m_columns.at(i), m_columns.at(i + 1) - m_gap, line.cells.value(i),
                 m_section->columns.at(i).alignRight);
        }
        m_y += m_lineHeight;
        if (line.kind == Kind::Subtotal)
            m_y += m_lineHeight * 0.3;
    }

    void foot()
    {
        const double y = m_y;
        m_y = m_height - m_lineHeight;
        text(m_body, 0, m_width,
             QStringLiteral("Seite %1 von %2").arg(m_page).arg(std::max(m_total, m_page)), true);
        m_y = y;
    }

    void nextPage()
    {
        foot();
        if (m_painter)
            m_device.newPage();
        m_painterFont = nullptr;
        ++m_page;
        startPage();
    }

    const ReportDocument& m_doc;
    QPagedPaintDevice& m_device;
    QPainter* m_painter;
    int m_total;
    QFont m_title, m_subtitle, m_body, m_bold;
    // Made once: a report of thousands of lines measures every cell.
    QFontMetricsF m_titleMetrics, m_subtitleMetrics, m_bodyMetrics, m_boldMetrics;
    const QFont* m_painterFont = nullptr;
    double m_width, m_height;
    double m_lineHeight = 0, m_gap = 0, m_bottom = 0, m_bodyTop = 0;
    double m_y = 0;
    int m_page = 1;
    const ReportSection* m_section = nullptr;
    QList<double> m_columns;
};

} // namespace

QPageLayout ReportPainter::pageLayout(const ReportDocument& document)
{
    return QPageLayout(QPageSize(QPageSize::A4),
                       document.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

int ReportPainter::paint(const ReportDocument& document, QPagedPaintDevice& device)
{
    const double points = Pass(document, device, nullptr, 0).fittingPoints();
    const int pages = Pass(document, device, nullptr, 0, points).run();
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    painter.setRenderHint(QPainter::TextAntialiasing);
    Pass(document, device, &painter, pages, points).run();
    painter.end();
    return pages;
}

} // namespace cafe::report
