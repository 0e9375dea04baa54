#pragma once

#include <QString>
#include <QVariant>

namespace cafe::admin {

// A dialog's fields as the fillers write them: by the controls' objectNames. Each dialog implements it when it
// is built; tests record the writes in order.
class FieldForm {
public:
    virtual ~FieldForm() = default;
    // Text boxes and labels take text, check boxes and option buttons a truth value, lists and sliders a number.
    virtual void setField(const QString& control, const QVariant& value) = 0;
    virtual QVariant field(const QString& control) const = 0;
};

// What a filler did: the editor commands open a dialog only when it was filled.
enum class FillOutcome { Filled, Empty, Failed };

} // namespace cafe::admin
