#pragma once

namespace cafe::admin {

class ListWindow;

// The current width of a window's list or grid in twips, as its widget last reported it; the window's design
// width until a widget has reported one.
int currentWidthTwips(const ListWindow& window, int designWidthTwips);
void reportWidthTwips(ListWindow& window, int widthTwips);

} // namespace cafe::admin
