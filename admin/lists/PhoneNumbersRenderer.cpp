#include "admin/lists/PhoneNumbersRenderer.h"

#include "common/Regional.h"

#include <utility>

namespace cafe::admin {

QString prefixPriceText(const QString& recordText)
{
    // Stored prices mostly have four decimals at most and come already in the form shown.
    if (Regional::isNumberTextOf(recordText, 4))
        return recordText;
    bool ok = false;
    const double price = Regional::parseNumber(recordText, &ok);
    if (!ok)
        return {};
    return Regional::numberText(Regional::roundHalfEven(price, 4));
}

namespace {

// Silent: a field that cannot be read is empty.
Cell phoneNumberCell(const QString& record, int column)
{
    using C = PhoneNumberColumns;
    QString field = gridRecordField(record, column, C::Count);
    switch (column) {
    case C::ID:
        if (const std::optional<int> id = plainWholeNumber(field))
            return Cell{QString::number(*id)};
        return {};
    case C::PricePerMinute:
    case C::ProviderPricePerMinute:
        return Cell{prefixPriceText(field)};
    default:
        return Cell{std::move(field)};
    }
}

} // namespace

void renderPhoneNumbers(const QStringList& prefixes, RenderServices& services)
{
    const GridRender spec{QStringLiteral("frmPhoneNumbers"), QStringLiteral("Keine Vorwahlen zum anzeigen."),
        {QStringLiteral("ID"), QStringLiteral("Vorwahl"), QStringLiteral("Preis pro minute"),
            QStringLiteral("Provider Preis pro minute"), QStringLiteral("Beschreibung")}};
    renderGridOnDemand(spec, prefixes, services, phoneNumberCell, [](const QString& record) {
        return gridRecordField(record, PhoneNumberColumns::Prefix, PhoneNumberColumns::Count);
    });
}

FillOutcome fillPhoneNumber(const QStringList& prefixes, FieldForm& form)
{
    for (const QString& record : prefixes) {
        const QStringList f = gridRecordFields(record, PhoneNumberColumns::Count);
        form.setField(QStringLiteral("txtPrefix"), f.value(1));
        form.setField(QStringLiteral("txtPricePerMinute"), prefixPriceText(f.value(2)));
        form.setField(QStringLiteral("txtProviderPricePerMinute"), prefixPriceText(f.value(3)));
        form.setField(QStringLiteral("txtDescription"), f.value(4));
    }
    return prefixes.isEmpty() ? FillOutcome::Empty : FillOutcome::Filled;
}

} // namespace cafe::admin
