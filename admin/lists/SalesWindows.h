#pragma once

#include "admin/core/FieldForm.h"

#include <QString>

namespace cafe::admin {

class ListWindow;
class OrdersOnDesk;

// What the sales lists and dialogs need of the screen beyond the shared rendering frame: modal windows, the
// dialogs by name, the mouse pointer and the width of a window's grid.
class SalesWindows {
public:
    virtual ~SalesWindows() = default;

    // Shows the list window modal and returns when the user has closed it; the window is then unloaded.
    virtual void showModal(ListWindow& window) = 0;
    // Shows the counter-order window modal and returns when it is closed.
    virtual void showModal(OrdersOnDesk& window) = 0;

    // The dialog, loaded (its own loading has run); nullptr while the program has no such dialog.
    virtual FieldForm* dialog(const QString& formName) = 0;
    // Shows a loaded dialog modal and returns when it is closed; the dialog is then unloaded.
    virtual void showDialogModal(const QString& formName) = 0;

    // The screen's mouse pointer: true for the hourglass, false for the default.
    virtual void setHourglass(bool on) = 0;

    // The width of the sales windows' lists and grids in their design, until their widget reports its own.
    static constexpr int designGridWidthTwips() { return 12000; }
};

} // namespace cafe::admin
