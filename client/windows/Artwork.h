#pragma once

#include <QPixmap>

namespace cafe::client {

// The program's pictures, drawn rather than shipped: the logo and the small banner of the windows.
QPixmap logoPicture(int width = 260, int height = 110);
QPixmap bannerPicture(int width, int height);

} // namespace cafe::client
