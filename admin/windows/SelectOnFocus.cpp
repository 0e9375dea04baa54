#include "admin/windows/SelectOnFocus.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>

namespace cafe::admin {

namespace {

class SelectAll final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            // A line box drops its selection by itself; a many-line box would keep showing it highlighted.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            auto* text = qobject_cast<QPlainTextEdit*>(watched);
            if (text && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                QTextCursor cursor = text->textCursor();
                cursor.clearSelection();
                text->setTextCursor(cursor);
            }
            return false;
        }
        if (event->type() != QEvent::FocusIn)
            return false;
        // After the focus change, since a mouse press would place the cursor again; not when the focus has
        // passed on meanwhile, which would leave a box without focus highlighted.
        if (auto* line = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, line, [line] {
                if (line->hasFocus())
                    line->selectAll();
            });
        else if (auto* combo = qobject_cast<QComboBox*>(watched))
            // The combo takes the focus for its text box and hands it the event directly, past this filter; Qt
            // selects the text only for Tab, so a time put into focus by a tab page was typed onto the old one.
            QTimer::singleShot(0, combo, [combo] {
                if (combo->hasFocus() && combo->lineEdit())
                    combo->lineEdit()->selectAll();
            });
        else if (auto* text = qobject_cast<QPlainTextEdit*>(watched))
            QTimer::singleShot(0, text, [text] {
                if (text->hasFocus())
                    text->selectAll();
            });
        return false;
    }
};

} // namespace

void selectTextOnFocus(QWidget& dialog)
{
    auto* filter = new SelectAll(&dialog);
    for (QLineEdit* box : dialog.findChildren<QLineEdit*>())
        box->installEventFilter(filter);
    for (QPlainTextEdit* box : dialog.findChildren<QPlainTextEdit*>())
        box->installEventFilter(filter);
    for (QComboBox* box : dialog.findChildren<QComboBox*>())
        if (box->isEditable())
            box->installEventFilter(filter);
}

void bringForward(QWidget& dialog, QWidget& control)
{
    // A box on a page not shown cannot take the focus: its pages come forward first, outermost last.
    for (QWidget* child = &control; child && child != &dialog; child = child->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
        if (!stack)
            continue;
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(child);
        else
            stack->setCurrentWidget(child);
    }
    control.setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(&control))
        edit->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(&control); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

} // namespace cafe::admin
