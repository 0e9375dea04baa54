#pragma once

#include <functional>

class QAbstractItemView;

namespace cafe::admin {

// What a double click on a grid's row does, by keyboard: Return or Enter on the current row, and Space too where
// `alsoSpace` (a grid whose rows are marked rather than opened). A held key's repeats start nothing: the first press
// may open a dialog whose default button the repeats would press.
void doubleClickByKeys(QAbstractItemView& grid, std::function<void()> act, bool alsoSpace = false);

} // namespace cafe::admin
