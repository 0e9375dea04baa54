#pragma once

#include <QPixmap>

class QLabel;

namespace cafe::client {

// The program's pictures, drawn rather than shipped: the logo and the small banner of the windows.
QPixmap logoPicture(int width = 260, int height = 110);
QPixmap bannerPicture(int width, int height);
// The banner across the label's whole width, drawn again whenever the label's width changes.
void bannerAcross(QLabel* label, int height);

} // namespace cafe::client
