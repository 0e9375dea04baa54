#pragma once

#include <QColor>
#include <QPixmap>

class QHBoxLayout;
class QLabel;
class QWidget;

namespace cafe::admin {

// The few pictures of the counter's windows, drawn rather than shipped.
QPixmap headerPicture(int width, int height);        // PicTopic: the dialogs' shared header strip
QPixmap infoPicture(int size);                       // PicInfo
QPixmap orderPicture(int size, bool newOrder);       // picOrderStatus / picNewOrder
QPixmap telephonePicture(int size);                  // calls allowed
QPixmap noEntryPicture(int size);                    // calls not allowed

// The dialogs' shared parts: the header strip as PicTopic, and the row of PicInfo beside a word-wrapped
// lblMessage (handed back through `message`).
QLabel* topicLabel(QWidget* parent, int width);
QHBoxLayout* infoHeader(QWidget* parent, QLabel** message = nullptr);

// Twips of the window designs in pixels of this screen.
int twipsToPixels(int twips, int dpi);

} // namespace cafe::admin
