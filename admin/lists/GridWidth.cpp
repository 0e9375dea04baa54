#include "admin/lists/GridWidth.h"

#include "admin/core/ListWindow.h"

namespace cafe::admin {

namespace {
constexpr const char* widthProperty = "currentWidthTwips";
}

int currentWidthTwips(const ListWindow& window, int designWidthTwips)
{
    const QVariant width = window.property(widthProperty);
    return width.isValid() ? width.toInt() : designWidthTwips;
}

void reportWidthTwips(ListWindow& window, int widthTwips)
{
    window.setProperty(widthProperty, widthTwips);
}

} // namespace cafe::admin
