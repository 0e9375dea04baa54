/*
 * Shows a small frameless notice that stays on top of other windows and reports a mouse press on
 * it to MainWindow. The press does not hide the notice here; what follows is up to
 * newOrderNotice_Click().
 */
#include "admin/windows/frmNewOrder.h"

#include "admin/core/MainWindow.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace cafe::admin {

frmNewOrder::frmNewOrder(MainWindow& main, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_main(main)
{
    setObjectName(QStringLiteral("frmNewOrder"));
    setWindowTitle(QStringLiteral("Neue Bestellung"));
    // Showing the notice does not activate it, so typing goes on in the window that had the keys.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* label = new QLabel(QStringLiteral("Neue Bestellung"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setAlignment(Qt::AlignCenter);
    // The label passes its clicks to the window: both acknowledge the notice.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = label->font();
    f.setBold(true);
    // A label font of 10 points becomes 14.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    label->setFont(f);
    setStyleSheet(QStringLiteral("#frmNewOrder { background: #fff3c4; border: 2px solid #d08a00; }"
                                 "QLabel { color: #8a3b00; }"));
    // A QWidget subclass may not paint its style sheet background and border without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    setFixedSize(220, 70);
}

void frmNewOrder::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    m_main.newOrderNotice_Click();
}

} // namespace cafe::admin
