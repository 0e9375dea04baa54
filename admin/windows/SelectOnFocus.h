#pragma once

class QWidget;

namespace cafe::admin {

// The text boxes of a dialog, also those of its editable combo boxes, select their whole text when they receive
// the focus.
void selectTextOnFocus(QWidget& dialog);

} // namespace cafe::admin
