/*
 * Turns phone prefix records into rows of frmPhoneNumbers and into the text fields of a dialog.
 * Both paths cut a record by the column count in PhoneNumberColumns and bring prices to one form:
 * a text already in that form passes through, another is parsed and written again. The list is
 * given functions instead of finished cells, while the dialog filler writes its fields at once.
 */
#include "admin/lists/PhoneNumbersRenderer.h"

#include "common/Regional.h"
#include "common/TextBuilder.h"

#include <utility>

namespace cafe::admin {

namespace {

// A stored price not in the form shown, read and written again; empty when it is not a number.
QString reformattedPrice(const QString& recordText)
{
    bool ok = false;
    const double price = Regional::parseNumber(recordText, &ok);
    if (!ok)
        return {};
    // Rounding comes before the text is made, so 0.12346 is written with the digits of 0.1235.
    return Regional::numberText(Regional::roundHalfEven(price, 4));
}

} // namespace

QString prefixPriceText(const QString& recordText)
{
    // Stored prices mostly have four decimals at most and come already in the form shown.
    return Regional::isNumberTextOf(recordText, 4) ? recordText : reformattedPrice(recordText);
}

namespace {

// Silent: a field that cannot be read is empty.
void appendPhoneNumberText(const QString& record, int column, TextBuilder& out)
{
    using C = PhoneNumberColumns;
    const QStringView field = gridRecordFieldView(record, column, C::Count);
    switch (column) {
    case C::ID:
        // An ID that is no whole number adds nothing to the text, which leaves the cell empty.
        if (const std::optional<int> id = plainWholeNumber(field.toString()))
            Regional::appendIntegerText(*id, out);
        return;
    case C::PricePerMinute:
    case C::ProviderPricePerMinute:
        // The test runs on the view, so a string is made only for a price that has to be
        // rewritten.
        if (Regional::isNumberTextOf(field, 4))
            out.add(field);
        else
            out.add(reformattedPrice(field.toString()));
        return;
    default:
        out.add(field);
    }
}

Cell phoneNumberCell(const QString& record, int column)
{
    TextBuilder text;
    appendPhoneNumberText(record, column, text);
    return Cell{text.toString()};
}

} // namespace

void renderPhoneNumbers(const QStringList& prefixes, RenderServices& services)
{
    const GridRender spec{QStringLiteral("frmPhoneNumbers"), QStringLiteral("Keine Vorwahlen zum anzeigen."),
        {QStringLiteral("ID"), QStringLiteral("Vorwahl"), QStringLiteral("Preis pro minute"),
            QStringLiteral("Provider Preis pro minute"), QStringLiteral("Beschreibung")}};
    // phoneNumberCell builds its text through appendPhoneNumberText, which is also passed on its
    // own; keep it so, or the two ways to a cell's text could differ.
    renderGridOnDemand(spec, prefixes, services, phoneNumberCell, [](const QString& record) {
        return gridRecordField(record, PhoneNumberColumns::Prefix, PhoneNumberColumns::Count);
    }, {}, appendPhoneNumberText);
}

FillOutcome fillPhoneNumber(const QStringList& prefixes, FieldForm& form)
{
    // Each record writes the same four fields, so of several the last one stays. The ID in field 0
    // is not written.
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
