#include "admin/windows/SelectOnFocus.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

namespace cafe::admin {

namespace {

class SelectAll final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn)
            return false;
        // After the focus change, since a mouse press would place the cursor again.
        if (auto* line = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, line, &QLineEdit::selectAll);
        else if (auto* text = qobject_cast<QPlainTextEdit*>(watched))
            QTimer::singleShot(0, text, &QPlainTextEdit::selectAll);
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
}

} // namespace cafe::admin
