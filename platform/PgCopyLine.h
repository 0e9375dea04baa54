#pragma once

#include "platform/ResultTable.h"

#include <QtGlobal>

#include <cstddef>

namespace cafe::dbdetail {

// The room a line kept for cutCopyLine needs after its end.
constexpr std::size_t kCopyRoom = 32;

// Cuts a COPY line, kept at `kept` with kCopyRoom bytes of room after its end, at its tabs and undoes its escapes in
// place: each cell's place (`at` plus its offset in the line) and length (-1 for NULL) into cells[0 .. columns),
// each text ending in a zero byte. The tabs are found 32 bytes at a time; the backslashes are only counted, since
// nearly all of them are NULLs ("\N" alone in a cell, told as the cell is cut): only a line with more searches its
// cells for escapes. False for a line that does not hold `columns` cells.
bool cutCopyLine(char* kept, int length, int columns, detail::TextCells::Cell* cells, quint32 at);

} // namespace cafe::dbdetail
