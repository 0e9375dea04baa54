#pragma once

#include "admin/core/ListModel.h"

#include <QList>

#include <functional>

namespace cafe::admin {

class ListWindow;

// The current width of a window's list or grid in twips, as its widget last reported it; the window's design
// width until a widget has reported one.
int currentWidthTwips(const ListWindow& window, int designWidthTwips);
// A report of a different width lays the list's shared columns out again for it.
void reportWidthTwips(ListWindow& window, int widthTwips);

// A list's columns for a given grid width in twips.
using ColumnRule = std::function<QList<ListColumn>(int gridWidthTwips)>;
// The columns for the grid's current width. The window keeps the rule: the list is often filled before its
// widget is laid out, so the widths follow the width the widget reports later.
QList<ListColumn> sharedColumns(ListWindow& window, int designWidthTwips, ColumnRule rule);

} // namespace cafe::admin
