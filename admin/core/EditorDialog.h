#pragma once

#include "admin/core/FieldForm.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace cafe::admin {

struct TopUpInPayment;

// A dialog or single window that a command opens (editors, search, rates, report dates, payment, about), as
// the commands see it: its fields by objectName, caption, mode text, the few controls they switch, and
// showing. Each window implements it when it is built; tests record what was done to it.
class EditorDialog : public FieldForm {
public:
    virtual QString formName() const = 0;
    virtual QString caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setAction(const QString& action) = 0;
    virtual void setControlEnabled(const QString& control, bool enabled) = 0;
    virtual void setControlVisible(const QString& control, bool visible) = 0;
    // Adds entries to a list control (the security-level list), without clearing it.
    virtual void addListItems(const QString& control, const QStringList& items) = 0;
    // Selects a tab of a tab strip, counted from 1; the window switches to it as on a click.
    virtual void selectTab(const QString& tabStrip, int index) = 0;
    // The amount that a filler hands to the account dialogs.
    virtual void setLoadedAmount(double amount) { Q_UNUSED(amount); }
    // The account's stored rate per minute, handed over before the amount.
    virtual void setLoadedRate(double rate) { Q_UNUSED(rate); }
    // Modal: returns when the dialog is closed. Not modal: returns at once.
    virtual void show(bool modal) = 0;
    // Tells what became of a box's typing (a paste cut to the box's length), as the window's refusals are told.
    virtual void tellAboutBox(const QString& text) { Q_UNUSED(text); }
    // The words for a box that took only the first `maximum` characters of what was typed or pasted into it.
    static QString cutText(const QString& label, int maximum)
    {
        return QStringLiteral("%1: Das Feld nimmt höchstens %2 Zeichen auf. Der Rest der Eingabe wurde nicht "
                              "übernommen.")
            .arg(label)
            .arg(maximum);
    }
    // Whether the last modal show ended in the dialog's own work (the payment dialog: a payment was booked)
    // rather than a cancel. Read right after show; an unloaded dialog goes only once the event loop runs.
    virtual bool completed() const { return false; }
    // The payment dialog: the top-up its booking stores with the payment, while the dialog is open for it; null
    // ends that.
    virtual void setTopUp(TopUpInPayment* topUp) { Q_UNUSED(topUp); }
    // The payment dialog: the order its booking pays, handed in by the window that opens it for that order.
    virtual void setPaidOrder(int order) { Q_UNUSED(order); }
};

// The program's dialogs by form name. A dialog is loaded on first use with its design state and stays loaded
// until it is closed or unloaded; the next use after that loads a fresh one.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Throws std::runtime_error when the program has no such window.
    virtual EditorDialog& dialog(const QString& formName) = 0;
    virtual EditorDialog* find(const QString& formName) = 0;
    virtual void unload(const QString& formName) = 0;
};

// The fillers of the editors (the list issues' fillers): each writes one record into its dialog and says
// whether it filled it. None shows the dialog, except renderOrdersOnDesk, which shows its window modal.
class DialogFillers {
public:
    virtual ~DialogFillers() = default;
    virtual FillOutcome fillUser(const QStringList& records, EditorDialog& dialog) = 0;
    virtual FillOutcome fillAccount(const QStringList& records, EditorDialog& dialog) = 0;
    virtual FillOutcome fillTouristAccount(const QStringList& records, EditorDialog& dialog) = 0;
    virtual FillOutcome fillEmployee(const QStringList& records, EditorDialog& dialog) = 0;
    virtual FillOutcome fillComputer(const QStringList& records, EditorDialog& dialog) = 0;
    virtual FillOutcome fillApplication(const QStringList& records, EditorDialog& dialog) = 0;
    virtual FillOutcome fillPhoneNumber(const QStringList& records, EditorDialog& dialog) = 0;
    virtual FillOutcome fillScreenSaverSite(const QStringList& records, EditorDialog& dialog) = 0;
    virtual FillOutcome fillStockItem(const QStringList& records, EditorDialog& dialog) = 0;
    virtual FillOutcome fillPaymentForm(const QStringList& records, EditorDialog& dialog) = 0;
    virtual FillOutcome fillCafeInformation(const QStringList& records, EditorDialog& dialog) = 0;
    virtual FillOutcome fillPaymentMode(const QStringList& forms, double amount, EditorDialog& dialog) = 0;
    virtual FillOutcome renderOrdersOnDesk(const QStringList& stockItems) = 0;
};

} // namespace cafe::admin
