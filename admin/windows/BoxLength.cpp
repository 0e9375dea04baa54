#include "admin/windows/BoxLength.h"

#include "admin/core/EditorDialog.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace cafe::admin {

namespace {

// A label's text as the box's name: without its access key's mark and a closing colon.
QString nameOf(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

const QLabel* labelBefore(QLayout& layout, QWidget* field)
{
    const int index = layout.indexOf(field);
    if (index < 0)
        return nullptr;
    if (auto* grid = qobject_cast<QGridLayout*>(&layout)) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        for (int c = column - 1; c >= 0; --c)
            if (QLayoutItem* item = grid->itemAtPosition(row, c))
                if (auto* label = qobject_cast<QLabel*>(item->widget()))
                    return label;
        return nullptr;
    }
    if (auto* form = qobject_cast<QFormLayout*>(&layout))
        return qobject_cast<QLabel*>(form->labelForField(field));
    if (qobject_cast<QBoxLayout*>(&layout) && index > 0)
        if (QLayoutItem* item = layout.itemAt(index - 1))
            return qobject_cast<QLabel*>(item->widget());
    return nullptr;
}

} // namespace

QString boxLabel(const QWidget& box)
{
    // A combo's own edit is named as the combo.
    auto* field = const_cast<QWidget*>(&box);
    if (auto* combo = qobject_cast<QComboBox*>(field->parentWidget()))
        field = combo;
    for (const QLabel* label : field->window()->findChildren<QLabel*>())
        if (label->buddy() == field)
            return nameOf(label->text());
    QWidget* parent = field->parentWidget();
    if (!parent)
        return field->objectName();
    for (QLayout* layout : parent->findChildren<QLayout*>())
        if (const QLabel* label = labelBefore(*layout, field))
            return nameOf(label->text());
    if (auto* group = qobject_cast<QGroupBox*>(parent))
        return nameOf(group->title());
    return field->objectName();
}

void limitBox(QLineEdit& box, int maximum, EditorDialog& dialog)
{
    box.setMaxLength(maximum);
    // A held key or a paste may be cut many times in one go: it is told once.
    auto pending = std::make_shared<bool>(false);
    QObject::connect(&box, &QLineEdit::inputRejected, &box, [&box, maximum, &dialog, pending] {
        if (*pending)
            return;
        *pending = true;
        // Not inside the box's own edit: the message box runs an event loop of its own.
        QTimer::singleShot(0, &box, [&box, maximum, &dialog, pending] {
            *pending = false;
            dialog.tellAboutBox(EditorDialog::cutText(boxLabel(box), maximum));
        });
    });
}

} // namespace cafe::admin
