#pragma once

#include <QGlyphRun>
#include <QList>
#include <QRawFont>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace cafe::report {

// The glyphs of a text shaped as one line from left to right, with their positions from the baseline's left end.
QList<QGlyphRun> shapedLine(const QString& text, const QFont& font);

// Dates, times, numbers, amounts and most names, placed without shaping: in a text of the given characters whose
// neighbours the font neither kerns nor joins, each character is its own glyph right after the one before, which is
// checked once for every pair of them. Other texts are left to shaping.
class PlainGlyphs {
public:
    explicit PlainGlyphs(const QFont& font, const QString& characters = defaultCharacters());
    static QString defaultCharacters();
    // The font's with the default characters, checked once in the program's life: every report uses the same few.
    static std::shared_ptr<const PlainGlyphs> forFont(const QFont& font);

    // The text's glyphs with their positions from the baseline's left end, as shaping would place them; none when
    // the text holds another character or a pair the font treats apart.
    std::optional<QGlyphRun> place(const QString& text) const;
    // The width of a plain text; none where `place` gives none.
    std::optional<double> advance(const QString& text) const;

private:
    int indexOf(QChar c) const;
    // The width of a plain text, and its glyphs and their positions where asked for.
    std::optional<double> layOut(const QString& text, QList<quint32>* glyphs, QList<QPointF>* positions) const;
    bool plainPair(int first, int second) const { return m_plainPairs.at(first * m_characters.size() + second); }

    QRawFont m_raw;
    QString m_characters;
    QList<quint32> m_glyphs;
    QList<double> m_advances;
    QList<bool> m_plainCharacters;
    QList<bool> m_plainPairs; // row: the first character, column: the one after it
    std::array<qint8, 128> m_ascii{}; // each ASCII character's place in m_characters, -1 where it has none
};

} // namespace cafe::report
