#pragma once

#include "admin/core/DialogPresenter.h"
#include "admin/core/EditorDialog.h"
#include "admin/core/KeyedWrite.h"
#include "admin/core/modDataAccess.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace cafe {
class Prompter;
class TicketPrinter;
}

namespace cafe::admin {

class StatusPanel;
class modDataAccess;
class modOperations;

// Fills the guest account dialog from the TouristAccountRecord of the current account: user name, root cafe,
// password, the expiry shown as its last valid day, the phone flag, and the cafe's minimum guest amount.
// An account without expiry leaves the expiry box empty; an expiry that cannot be read fills nothing.
FillOutcome fillTouristAccount(
    const QStringList& records, EditorDialog& dialog, Prompter& prompter, modDataAccess& data);

// What the ticket says.
struct TicketContent {
    bool logo = true;
    QString header;
    QString userName;
    QString password;
    QString expiry; // as shown: the last valid day
    double amount = 0;
    QString footer;
};

// Prints one guest ticket. A non-empty ticketPrinter setting picks the installed printer of that exact device
// name for the rest of the run; otherwise the current printer prints.
void printTicket(TicketPrinter& printer, const QString& ticketPrinter, const TicketContent& content);
// ESC FS 'p' 1 0: print the logo stored in the receipt printer.
inline QByteArray ticketLogoCommand() { return QByteArrayLiteral("\x1b\x1cp\x01\x00"); }

// The logic of frmTouristAccount "Tourist Account": the controls' values by objectName, OK (a drafted guest
// stored, the amount stored with its payment, then the ticket), Abbrechen (delete a guest already stored), and the
// status line. The widget shows what this holds. In the mode "CreateTouristAccount" the guest it shows is drafted,
// not yet stored: it is stored with its payment (or unpaid, as the cashier chose), so that Abbrechen, the close box,
// a payment dialog left without a booking or a counter that ends meanwhile leave none; a payment left leads back here.
class TouristAccountDialog final : public QObject, public EditorDialog {
    Q_OBJECT
public:
    struct Services {
        Prompter& prompter;
        modDataAccess& data;
        TicketPrinter& printer;
        StatusPanel& status;
        Dialogs& dialogs;
        // The payment of a top-up and the cancel's deletes.
        modOperations& operations;
    };

    explicit TouristAccountDialog(Services services, QObject* parent = nullptr);

    static QString formNameText() { return QStringLiteral("frmTouristAccount"); }
    static QString invalidInputText() { return DialogPresenter::invalidInputText(); }
    static QString activateText()
    {
        return QStringLiteral("Sie erstellen Jetzt ein Gastaccount. Diese Accountart hat begrenzte Gültigkeit.");
    }

    // EditorDialog
    void setField(const QString& control, const QVariant& value) override;
    QVariant field(const QString& control) const override;
    QString formName() const override { return formNameText(); }
    QString caption() const override { return m_caption; }
    void setCaption(const QString& caption) override;
    void setAction(const QString& action) override { m_draft = action == QLatin1String("CreateTouristAccount"); }
    void setControlEnabled(const QString& control, bool enabled) override;
    void setControlVisible(const QString&, bool) override {}
    void addListItems(const QString&, const QStringList&) override {}
    void selectTab(const QString&, int) override {}
    void setLoadedAmount(double amount) override { m_loadedAmount = amount; }
    void show(bool modal) override;
    void tellAboutBox(const QString& text) override;

    double loadedAmount() const { return m_loadedAmount; }
    // While the outcome of the guest's store is unknown (its answer was lost), its boxes keep what was sent.
    bool fieldsFrozen() const { return !m_frozen.isEmpty(); }
    bool isControlEnabled(const QString& control) const { return !m_disabled.contains(control); }
    bool isVisible() const { return m_visible; }

    void cmdOK_Click();
    void cmdCancel_Click();
    void Form_Activate();
    void Form_Unload();
    // Closed by the title bar: a stored guest stays as it is, a drafted one is not stored.
    void Form_Close() { unload(); }
    // Enter (13) in the amount box clicks OK.
    void txtAccountAmount_KeyPress(int keyAscii);

    // Tests: runs while a modal show is "open", in place of the widget's event loop.
    std::function<void(TouristAccountDialog&)> whileModal;

Q_SIGNALS:
    void changed();
    void showRequested(bool modal);
    void hideRequested();
    // A box refused what it holds: the keys go back there.
    void focusRequested(const QString& control);

private:
    void hide();
    void unload();
    void freezeFields(bool frozen);

    Services m_s;
    QString m_caption = QStringLiteral("Tourist Account");
    QHash<QString, QVariant> m_fields;
    QSet<QString> m_disabled;
    QSet<QString> m_frozen;
    double m_loadedAmount = 0;
    bool m_visible = false;
    std::optional<modDataAccess::OpenedAccount> m_opened;
    bool m_draft = false;
    // A guest's top-up stored unpaid is keyed by this dialog: storing again after a lost answer adds nothing twice.
    KeyedWrite m_save;
};

} // namespace cafe::admin
