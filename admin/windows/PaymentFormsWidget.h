#pragma once

namespace cafe::admin {

class frmListWindow;
class ListWindow;
class ListWindows;
class PaymentFormsWindow;

// What frmPaymentForms adds to the common list window: "&Schliessen" (Esc), the hidden buttons cmdRefresh,
// cmdEdit and CmdDelete, the popup menu mnuEdit, a double click that edits, a mouse selection that always ends
// as one whole row, and its hint on activation.
void extendPaymentFormsWindow(frmListWindow& widget, ListWindow& window, ListWindows& windows,
                              PaymentFormsWindow& presenter);

} // namespace cafe::admin
