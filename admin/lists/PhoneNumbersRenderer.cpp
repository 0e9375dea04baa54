#include "admin/lists/PhoneNumbersRenderer.h"

#include "common/Regional.h"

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

void renderPhoneNumbers(const QStringList& prefixes, RenderServices& services)
{
    const GridRender spec{QStringLiteral("frmPhoneNumbers"), QStringLiteral("Keine Vorwahlen zum anzeigen."),
        {QStringLiteral("ID"), QStringLiteral("Vorwahl"), QStringLiteral("Preis pro minute"),
            QStringLiteral("Provider Preis pro minute"), QStringLiteral("Beschreibung")}};
    renderGrid(spec, prefixes, services, [](GridFill& fill, int row, const QString& record) {
        using C = PhoneNumberColumns;
        const QStringList f = gridRecordFields(record, C::Count);
        if (const std::optional<int> id = plainWholeNumber(f.value(C::ID)))
            fill.setText(row, C::ID, QString::number(*id));
        fill.setText(row, C::Prefix, f.value(C::Prefix));
        fill.setText(row, C::PricePerMinute, prefixPriceText(f.value(C::PricePerMinute)));
        fill.setText(row, C::ProviderPricePerMinute, prefixPriceText(f.value(C::ProviderPricePerMinute)));
        fill.setText(row, C::Description, f.value(C::Description));
        return f.value(C::Prefix);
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
