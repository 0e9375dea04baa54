#include "platform/PgCopyLine.h"

#include <bit>
#include <cctype>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cafe::dbdetail {

namespace {

// Undoes the escapes of COPY's text form in a cell's bytes from `escape`, its first backslash, up to its tab, in
// place (which never lengthens it); returns the new end.
char* unescapeCell(char* escape, const char* tab)
{
    char* out = escape;
    const char* in = escape;
    while (in < tab) {
        if (*in != '\\') {
            *out++ = *in++;
            continue;
        }
        if (++in == tab)
            break;
        const char c = *in++;
        switch (c) {
        case 'b': *out++ = '\b'; break;
        case 'f': *out++ = '\f'; break;
        case 'n': *out++ = '\n'; break;
        case 'r': *out++ = '\r'; break;
        case 't': *out++ = '\t'; break;
        case 'v': *out++ = '\v'; break;
        case 'x':
            if (in < tab && std::isxdigit(static_cast<unsigned char>(*in))) {
                int value = 0;
                for (int k = 0; k < 2 && in < tab && std::isxdigit(static_cast<unsigned char>(*in)); ++k, ++in)
                    value = value * 16 + (*in <= '9' ? *in - '0' : (*in | 0x20) - 'a' + 10);
                *out++ = char(value);
            } else {
                *out++ = c;
            }
            break;
        default:
            if (c >= '0' && c <= '7') {
                int value = c - '0';
                for (int k = 0; k < 2 && in < tab && *in >= '0' && *in <= '7'; ++k, ++in)
                    value = value * 8 + (*in - '0');
                *out++ = char(value);
            } else {
                *out++ = c;
            }
            break;
        }
    }
    return out;
}

// COPY's text of NULL, a cell of its own: "\N" up to the tab.
bool isCopyNull(const char* cell, const char* tab)
{
    return tab == cell + 2 && cell[0] == '\\' && cell[1] == 'N';
}

// The tabs and backslashes among the 32 bytes at `p`, a bit for each.
struct CopyMarks {
    quint32 tabs;
    quint32 escapes;
};
CopyMarks copyMarksAt(const char* p)
{
#if defined(__SSE2__)
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i backslash = _mm_set1_epi8('\\');
    return {quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(low, tab)))
            | quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(high, tab))) << 16,
        quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(low, backslash)))
            | quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(high, backslash))) << 16};
#else
    CopyMarks marks{0, 0};
    for (unsigned k = 0; k < 32; ++k) {
        marks.tabs |= quint32(p[k] == '\t') << k;
        marks.escapes |= quint32(p[k] == '\\') << k;
    }
    return marks;
#endif
}

} // namespace

// Cuts a COPY line, kept at `kept` with kCopyRoom bytes of room after its end, at its tabs and undoes its escapes in
// place: each cell's place (`at` plus its offset in the line) and length (-1 for NULL) into cells[0 .. columns),
// each text ending in a zero byte. The tabs are found 32 bytes at a time; the backslashes are only counted, since
// nearly all of them are NULLs ("\N" alone in a cell, told as the cell is cut): only a line with more searches its
// cells for escapes. False for a line that does not hold `columns` cells.
bool cutCopyLine(char* kept, int length, int columns, detail::TextCells::Cell* cells, quint32 at)
{
    // A tab after the line's end ends its last cell.
    kept[length] = '\t';
    int column = 0;
    int cellStart = 0;
    int backslashes = 0;
    int nulls = 0;
    quint32 lastEscapes = 0;
    for (int from = 0; from <= length; from += 32) {
        CopyMarks marks = copyMarksAt(kept + from);
        if (length - from < 31) {
            const quint32 inLine = (quint32(2) << (length - from)) - 1; // up to the tab after the end
            marks.tabs &= inLine;
            marks.escapes &= inLine;
        }
        // Counted bit by bit: a build for any x86-64 has no popcount instruction, and backslashes are few.
        for (quint32 escapes = marks.escapes; escapes; escapes &= escapes - 1)
            ++backslashes;
        // A NULL ends here only where this block or the end of the one before holds a backslash.
        const bool mayHoldNull = (marks.escapes | lastEscapes >> 30) != 0;
        lastEscapes = marks.escapes;
        for (quint32 tabs = marks.tabs; tabs; tabs &= tabs - 1) {
            if (column == columns)
                return false;
            const int place = from + std::countr_zero(tabs);
            kept[place] = '\0';
            int cellLength = place - cellStart;
            if (mayHoldNull && isCopyNull(kept + cellStart, kept + place)) {
                cellLength = -1;
                ++nulls;
            }
            cells[column++] = {at + quint32(cellStart), cellLength};
            cellStart = place + 1;
        }
    }
    if (column != columns)
        return false;
    if (backslashes == nulls)
        return true;
    for (int c = 0; c < columns; ++c) {
        detail::TextCells::Cell& cell = cells[c];
        if (cell.length < 0)
            continue;
        char* const text = kept + (cell.at - at);
        if (char* const escape = static_cast<char*>(std::memchr(text, '\\', std::size_t(cell.length)))) {
            char* const stop = unescapeCell(escape, text + cell.length);
            *stop = '\0';
            cell.length = int(stop - text);
        }
    }
    return true;
}

} // namespace cafe::dbdetail
