/*
 * Places simple texts by adding up glyph widths instead of shaping them. The constructor shapes
 * test strings once and records which characters and which neighbouring pairs come out exactly as
 * such a sum predicts. Later, place() and advance() both go through layOut(), which gives up at
 * the first character or pair not recorded as plain, so the caller must then shape the text
 * itself. Finished tables are shared per font engine through a list guarded by a mutex.
 */
#include "platform/report/PlainGlyphs.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTextLayout>

namespace cafe::report {

QList<QGlyphRun> shapedLine(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    QList<QGlyphRun> runs = layout.glyphRuns();
    for (QGlyphRun& run : runs) {
        // The layout measures from the top of the line. Taking off the ascent puts the baseline at
        // 0: with an ascent of 11, a glyph at y 11 moves to 0.
        QList<QPointF> positions = run.positions();
        for (QPointF& p : positions)
            p.ry() -= line.ascent();
        run.setPositions(positions);
    }
    return runs;
}

QString PlainGlyphs::defaultCharacters()
{
    QString characters;
    for (char16_t c = u' '; c <= u'~'; ++c)
        characters.append(QChar(c));
    // 95 characters from blank to tilde and these 8 make 103, within the constructor's limit of
    // 127.
    return characters + QStringLiteral("\u00C4\u00D6\u00DC\u00E4\u00F6\u00FC\u00DF\u20AC");
}

namespace {

// By font engine: the glyphs and advances checked are that engine's.
constexpr qsizetype kKnownFonts = 16;
QMutex knownMutex;
QList<std::pair<QRawFont, std::shared_ptr<const PlainGlyphs>>> known;

// Font engines are let go while the application still stands, not after its font database is gone.
void forgetKnown()
{
    const QMutexLocker lock(&knownMutex);
    known.clear();
}

} // namespace

std::shared_ptr<const PlainGlyphs> PlainGlyphs::forFont(const QFont& font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    // Held while a new table is built too, so two threads do not check the same font twice.
    const QMutexLocker lock(&knownMutex);
    for (const auto& [engine, plain] : std::as_const(known))
        if (engine == raw)
            return plain;
    if (known.isEmpty())
        qAddPostRoutine(forgetKnown);
    // The oldest entry goes first; callers that still hold its table keep it alive through their
    // shared pointer.
    if (known.size() >= kKnownFonts) // engines made anew after Qt's font cache let the old ones go
        known.removeFirst();
    known.append({raw, std::make_shared<const PlainGlyphs>(font)});
    return known.last().second;
}

PlainGlyphs::PlainGlyphs(const QFont& font, const QString& characters)
    : m_raw(QRawFont::fromFont(font)), m_characters(characters)
{
    const qsizetype n = m_characters.size();
    m_plainPairs = QList<bool>(n * n, false);
    m_plainCharacters = QList<bool>(n, false);
    m_ascii.fill(-1);
    // Runs backwards so that for a character given twice the first place is written last and
    // stays, as indexOf() would find it.
    for (int c = int(n) - 1; c >= 0; --c)
        if (m_characters.at(c).unicode() < m_ascii.size())
            m_ascii[m_characters.at(c).unicode()] = qint8(c);
    // Places are stored as qint8, so the highest may be 126. Returning here leaves m_advances
    // empty, which makes layOut() refuse all texts.
    if (!m_raw.isValid() || n > 127)
        return;
    m_glyphs = m_raw.glyphIndexesForString(m_characters);
    if (m_glyphs.size() != n)
        return;
    for (const QPointF& a : m_raw.advancesForGlyphIndexes(m_glyphs))
        m_advances.append(a.x());
    m_plainPairs.fill(true);
    m_plainCharacters.fill(true);
    // Each character once before every other: where shaping gives other glyphs or moves one, that pair is not plain.
    for (int a = 0; a < n; ++a) {
        // For the characters "AB" the strings are "AAAB" and "BABB", which between them hold AA,
        // AB, BA and BB.
        QString pairs;
        for (int b = 0; b < n; ++b)
            pairs.append(m_characters.at(a)).append(m_characters.at(b));
        const QList<QGlyphRun> runs = shapedLine(pairs, font);
        const QList<quint32> glyphs = runs.size() == 1 ? runs.first().glyphIndexes() : QList<quint32>();
        const QList<QPointF> at = runs.size() == 1 ? runs.first().positions() : QList<QPointF>();
        // The string counts only if it came back as one run in this very font, with one glyph per
        // character. Glyph 0 stands for a character the font lacks.
        const bool whole = m_glyphs.at(a) != 0 && glyphs.size() == pairs.size() && at.size() == pairs.size() &&
                           runs.first().rawFont() == m_raw;
        // Neighbours across two appended pairs are tested as well. A pair once marked as not plain
        // stays so, whatever a later string shows.
        for (int k = 0; k + 1 < pairs.size(); ++k) {
            const int first = indexOf(pairs.at(k)), second = indexOf(pairs.at(k + 1));
            if (!whole || glyphs.at(k) != m_glyphs.at(first) || glyphs.at(k + 1) != m_glyphs.at(second) ||
                at.at(k + 1).x() - at.at(k).x() != m_advances.at(first) || at.at(k + 1).y() != at.at(k).y())
                m_plainPairs[first * n + second] = false;
        }
        // layOut() starts at x 0, so a character that shaping would set off from there cannot be
        // placed by it.
        if (!whole || at.first().x() != 0)
            m_plainCharacters[a] = false;
    }
}

int PlainGlyphs::indexOf(QChar c) const
{
    if (c.unicode() < m_ascii.size())
        return m_ascii[c.unicode()];
    return int(m_characters.indexOf(c));
}

std::optional<double> PlainGlyphs::layOut(const QString& text, QList<quint32>* glyphs, QList<QPointF>* positions) const
{
    if (text.isEmpty() || m_advances.isEmpty())
        return std::nullopt;
    double x = 0;
    // -1 means there is no character before, so the first one is not checked as part of a pair.
    int before = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int c = indexOf(text.at(i));
        if (c < 0 || !m_plainCharacters.at(c) || (before >= 0 && !plainPair(before, c)))
            return std::nullopt;
        if (glyphs) {
            glyphs->append(m_glyphs.at(c));
            positions->append(QPointF(x, 0));
        }
        // With advances of 6, 6 and 3 the glyphs stand at 0, 6 and 12, and the width returned is
        // 15.
        x += m_advances.at(c);
        before = c;
    }
    return x;
}

std::optional<QGlyphRun> PlainGlyphs::place(const QString& text) const
{
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(text.size());
    positions.reserve(text.size());
    // On refusal the lists may be partly filled; they are dropped here with the result.
    if (!layOut(text, &glyphs, &positions))
        return std::nullopt;
    QGlyphRun run;
    run.setRawFont(m_raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    return run;
}

std::optional<double> PlainGlyphs::advance(const QString& text) const
{
    return layOut(text, nullptr, nullptr);
}

} // namespace cafe::report
