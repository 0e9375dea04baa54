#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace cafe::admin {

class EditorDialog;

// The text of the label that names a box in its window: the label whose buddy it is, else the label before it in
// its row of a grid, form or row layout, else its group's title; the box's object name when none is found.
QString boxLabel(const QWidget& box);

// The box takes no more than `maximum` characters; when it cuts what was typed or pasted, the dialog tells so,
// naming the box, once the edit is over.
void limitBox(QLineEdit& box, int maximum, EditorDialog& dialog);

} // namespace cafe::admin
