#include "ui/ButtonRoom.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>

#include <algorithm>

namespace cafe {

namespace {

class ButtonRoomStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(
        ContentsType type, const QStyleOption* option, const QSize& contents, const QWidget* widget) const override
    {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (type == CT_PushButton && button && !button->text.isEmpty()) {
            // About an "M" on either side of the caption, as a short caption has in its button's least width.
            const int room = 2 * option->fontMetrics.horizontalAdvance(QLatin1Char('M'));
            size.setWidth(std::max(size.width(), contents.width() + room));
        }
        return size;
    }
};

} // namespace

void giveButtonsRoom()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QStyle* current = QApplication::style();
    if (!current || dynamic_cast<ButtonRoomStyle*>(current))
        return;
    // The proxy owns its base: a fresh one of the same kind, not the application's own.
    QStyle* base = QStyleFactory::create(current->name());
    QApplication::setStyle(new ButtonRoomStyle(base));
}

} // namespace cafe
