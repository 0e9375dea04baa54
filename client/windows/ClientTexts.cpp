/*
 * Copies texts from a language table onto a window's title and its named controls, and forms the
 * header and amounts of the per-minute price column from the regional settings.
 */
#include "client/windows/ClientTexts.h"

#include "common/Regional.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QWidget>

namespace cafe::client {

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
        // The search goes through all levels below the window. An unknown name gives null, which
        // fails each cast below, so it is passed over.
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
    // Formatting zero and dropping the digit leaves the sign where the locale puts it: "0 €"
    // becomes " €/ Min.", "$0" becomes "$/ Min.".
    sign.remove(QLatin1Char('0'));
    sign.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
    return sign + QStringLiteral("/ Min.");
}

QString pricePerMinuteText(double price)
{
    // 0.125 becomes 0.12, 0.375 becomes 0.38.
    return Regional::numberText(Regional::roundHalfEven(price, 2));
}

} // namespace cafe::client
