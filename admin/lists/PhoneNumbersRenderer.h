#pragma once

#include "admin/core/FieldForm.h"
#include "admin/lists/RenderFrame.h"
#include "admin/lists/WorkstationGrid.h"

#include <QStringList>

namespace cafe::admin {

// A prefix price as the list and the dialog show it: rounded to four places, half to even, no trailing zeros.
// Empty when the record's text is not a number.
QString prefixPriceText(const QString& recordText);

// Fills frmPhoneNumbers from PhonePrefixRecord strings and shows it. Silent: a field that cannot be read
// leaves its own cell empty; a cell's text is made when the list asks for it.
void renderPhoneNumbers(const QStringList& prefixes, RenderServices& services);

// Writes one PhonePrefixRecord into frmIPPhone's fields. Silent: a price that cannot be read is written empty,
// never as another record's price, since the dialog saves it back.
FillOutcome fillPhoneNumber(const QStringList& prefixes, FieldForm& form);

} // namespace cafe::admin
