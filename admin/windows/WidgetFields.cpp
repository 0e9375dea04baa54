/*
 * Finds a control by objectName at or below a root widget and carries a QVariant into it or out of
 * it, converting by the widget's class. Both functions search alike and test the classes in the
 * same order, the "colorBox" property first, so a value is read back in the form it is written in;
 * a combo box given its entries is the exception, as it reads back its text. An unknown name is
 * ignored in writing and gives an invalid QVariant in reading.
 */
#include "admin/windows/WidgetFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

namespace cafe::admin {

namespace {

// 0x336699 gives red 0x33, green 0x66 and blue 0x99.
QColor colorOf(quint32 rgb)
{
    return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

} // namespace

void setWidgetField(QWidget* root, const QString& control, const QVariant& value)
{
    // findChild() looks only below the root, so the root's own name is compared first.
    QWidget* w = root->objectName() == control ? root : root->findChild<QWidget*>(control);
    if (!w)
        return;
    // Tested before the classes, so a QLabel marked as a colour box takes a colour and not a text.
    if (w->property("colorBox").toBool()) {
        // Drops a top byte such as alpha: 0xFF336699 is stored as 0x336699.
        const quint32 rgb = value.toUInt() & 0xFFFFFFu;
        w->setProperty("rgb", rgb);
        QPalette p = w->palette();
        p.setColor(QPalette::Window, colorOf(rgb));
        w->setPalette(p);
        w->setAutoFillBackground(true);
        w->update();
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(value.toString());
        // A text longer than its box shows from its start, not scrolled to its end, until someone types in it.
        if (!e->hasFocus())
            e->setCursorPosition(0);
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
        // The generator's CRLF breaks are one line break each on the screen.
        t->setPlainText(value.toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
        c->setChecked(value.toBool());
    } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
        r->setChecked(value.toBool());
    } else if (auto* s = qobject_cast<QSlider*>(w)) {
        s->setValue(value.toInt());
    } else if (auto* b = qobject_cast<QComboBox*>(w)) {
        if (value.typeId() == QMetaType::QStringList) {
            // clear() also empties the edit line, so what was typed is put back once the entries
            // are in.
            const QString text = b->currentText();
            b->clear();
            b->addItems(value.toStringList());
            b->setEditText(text);
        } else if (b->isEditable()) {
            b->setEditText(value.toString());
        } else {
            // findText() gives -1 for a text not among the entries, which leaves the box with none
            // chosen.
            b->setCurrentIndex(b->findText(value.toString()));
        }
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        // 3 picks index 2; 0 or a text that is no number gives -1 and keeps the current tab.
        const int index = value.toInt() - 1;
        if (index >= 0 && index < tabs->count())
            tabs->setCurrentIndex(index);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(value.toString());
    }
}

QVariant widgetField(const QWidget* root, const QString& control)
{
    const QWidget* w = root->objectName() == control ? root : root->findChild<const QWidget*>(control);
    if (!w)
        return {};
    if (w->property("colorBox").toBool())
        return w->property("rgb").toUInt();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    // Turns the breaks back into the CRLF form that writing takes apart.
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w))
        return t->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (auto* c = qobject_cast<const QCheckBox*>(w))
        return c->isChecked();
    if (auto* r = qobject_cast<const QRadioButton*>(w))
        return r->isChecked();
    if (auto* s = qobject_cast<const QSlider*>(w))
        return s->value();
    if (auto* b = qobject_cast<const QComboBox*>(w))
        return b->currentText();
    if (auto* tabs = qobject_cast<const QTabWidget*>(w))
        return tabs->currentIndex() + 1;
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    return {};
}

} // namespace cafe::admin
