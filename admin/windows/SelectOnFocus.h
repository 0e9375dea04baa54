#pragma once

class QWidget;

namespace cafe::admin {

// The text boxes of a dialog, also those of its editable combo boxes, select their whole text when they receive
// the focus.
void selectTextOnFocus(QWidget& dialog);

// A refused box of `dialog` gets the focus with its text selected, its tab pages brought forward first.
void bringForward(QWidget& dialog, QWidget& control);

} // namespace cafe::admin
