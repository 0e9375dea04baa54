#pragma once

#include <QObject>

namespace cafe::admin {

// Alt with a letter that is no access key of the window types nothing: a text box would take the letter as typed
// ("01.09.1990e" after an Alt+E meant for a button). A key that is an access key never reaches the box, as its
// shortcut takes it first. Watches the whole program while it lives.
class AltLetterTypesNothing final : public QObject {
public:
    explicit AltLetterTypesNothing(QObject* parent = nullptr);
    ~AltLetterTypesNothing() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace cafe::admin
