#pragma once

#include <QString>
#include <QVariant>

class QWidget;

namespace cafe::admin {

// A dialog's controls read and written by objectName, for the widgets that implement FieldForm: line and
// text edits take text, check and option boxes a truth value, sliders a number (held within their range),
// combo boxes a string list (their entries) or a text, tab widgets the tab's number from 1, and a colour box
// (a widget with the property "colorBox") its colour as 0xRRGGBB.
void setWidgetField(QWidget* root, const QString& control, const QVariant& value);
QVariant widgetField(const QWidget* root, const QString& control);

} // namespace cafe::admin
