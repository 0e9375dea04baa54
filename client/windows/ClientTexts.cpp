#include "client/windows/ClientTexts.h"

#include "common/RecordString.h"
#include "common/Regional.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QWidget>

namespace cafe::client {

LanguageText splitLanguageEntry(const QString& entry)
{
    const QChar sep = RecordString::separator();
    const qsizetype first = entry.indexOf(sep);
    if (first < 0)
        return {};
    const qsizetype second = entry.indexOf(sep, first + 1);
    if (second < 0)
        return {};
    return LanguageText{entry.mid(first + 1, second - first - 1), entry.mid(second + 1), true};
}

QString captionFor(const QStringList& table, const QString& name, bool* found)
{
    QString text;
    bool any = false;
    for (const QString& entry : table) {
        const LanguageText t = splitLanguageEntry(entry);
        if (t.valid && t.key.compare(name, Qt::CaseInsensitive) == 0) {
            text = t.text; // no early exit: the later row wins
            any = true;
        }
    }
    if (found)
        *found = any;
    return text;
}

QString messageText(const QStringList& table, const QString& key)
{
    for (const QString& entry : table) {
        const LanguageText t = splitLanguageEntry(entry);
        if (t.valid && t.key == key)
            return t.text.isEmpty() ? key : t.text;
    }
    return key;
}

void renderCaptions(QWidget* window, const QStringList& table, const QString& titleKey, const QStringList& controls)
{
    if (!window)
        return;
    bool found = false;
    if (!titleKey.isEmpty()) {
        const QString title = captionFor(table, titleKey, &found);
        if (found)
            window->setWindowTitle(title);
    }
    for (const QString& name : controls) {
        const QString text = captionFor(table, name, &found);
        if (!found)
            continue;
        QWidget* control = window->findChild<QWidget*>(name);
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(control))
            label->setText(text);
        else if (auto* group = qobject_cast<QGroupBox*>(control))
            group->setTitle(text);
    }
    window->update();
}

void renderCallInfoTexts(QWidget* window, const QStringList& table)
{
    renderCaptions(window, table, QStringLiteral("frmCallInfo"), {});
}

QString pricePerMinuteHeader()
{
    QString sign = QLocale().toCurrencyString(0.0, QLocale().currencySymbol(), 0);
    sign.remove(QLatin1Char('0'));
    sign.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
    return sign + QStringLiteral("/ Min.");
}

QString pricePerMinuteText(double price)
{
    return Regional::numberText(Regional::roundHalfEven(price, 2));
}

} // namespace cafe::client
