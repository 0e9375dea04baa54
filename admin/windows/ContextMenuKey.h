#pragma once

#include <QObject>

namespace cafe::admin {

// Shift+F10 opens the context menu of the control with the focus, as the Menu key does: the X11 platform gives
// the Menu key alone that part.
class ContextMenuKey final : public QObject {
public:
    explicit ContextMenuKey(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace cafe::admin
