#pragma once

#include "admin/core/EditorDialog.h"
#include "admin/core/ListWindow.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/Renderers.h"
#include "admin/core/StatusPanel.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RecordingTicketPrinter.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace cafe::admin::test {

// A dialog that records what the commands did to it, in order.
class RecordingDialog final : public EditorDialog {
public:
    explicit RecordingDialog(QString name) : m_name(std::move(name)) {}
    // Holds the control or caption but not the field values, which are in fields. Visibility, the
    // loaded amount, the top-up and the paid order are stored without an entry here.
    QStringList events;
    QHash<QString, QVariant> fields;
    // Names only the controls switched off, so a control that was never touched counts as enabled;
    // hidden works the same way.
    QSet<QString> disabled;
    QSet<QString> hidden;
    QHash<QString, QStringList> lists;
    QString action;
    QString captionText;
    int tab = 0;
    // Starts at -1 so that a loaded amount of 0 can be told from none having been set.
    double loaded = -1;
    bool shown = false;
    bool modal = false;
    // Runs while a modal show is open.
    std::function<void()> whileModal;
    // What completed() answers after a show (the payment dialog: booked).
    bool completes = false;

    void setField(const QString& control, const QVariant& value) override
    {
        fields.insert(control, value);
        events << QStringLiteral("setField(%1)").arg(control);
    }
    QVariant field(const QString& control) const override { return fields.value(control); }
    QString formName() const override { return m_name; }
    QString caption() const override { return captionText; }
    void setCaption(const QString& c) override
    {
        captionText = c;
        events << QStringLiteral("caption(%1)").arg(c);
    }
    void setAction(const QString& a) override
    {
        action = a;
        events << QStringLiteral("setAction(%1)").arg(a);
    }
    void setControlEnabled(const QString& control, bool enabled) override
    {
        // The casts to void give both branches one type, since remove() and insert() return
        // different ones. The entry ends in 1 or 0, for example "enabled(cmdOK,0)".
        enabled ? void(disabled.remove(control)) : void(disabled.insert(control));
        events << QStringLiteral("enabled(%1,%2)").arg(control).arg(enabled);
    }
    void setControlVisible(const QString& control, bool visible) override
    {
        visible ? void(hidden.remove(control)) : void(hidden.insert(control));
    }
    void addListItems(const QString& control, const QStringList& items) override
    {
        // Appends to what is there, so filling a list twice leaves its items in twice.
        lists[control] << items;
        events << QStringLiteral("list(%1)").arg(control);
    }
    void selectTab(const QString&, int index) override
    {
        // Keeps the index alone; the name of the tab control is dropped, so two tab controls in
        // one form cannot be told apart.
        tab = index;
        events << QStringLiteral("tab(%1)").arg(index);
    }
    void setLoadedAmount(double amount) override { loaded = amount; }
    void show(bool m) override
    {
        shown = true;
        modal = m;
        // Logged before the hook runs, so whatever the hook does to the dialog appears after the
        // show entry. The hook runs inside this call, and a modal show returns only when it has
        // finished, as a real one would; a non-modal show ignores it.
        events << (m ? QStringLiteral("show(modal)") : QStringLiteral("show"));
        if (m && whileModal)
            whileModal();
    }
    bool completed() const override { return completes; }
    // The payment dialog's top-up, while an editor waits for its payment.
    TopUpInPayment* topUp = nullptr;
    void setTopUp(TopUpInPayment* t) override { topUp = t; }
    // The payment dialog's order, as its opener handed it in.
    int paidOrder = 0;
    void setPaidOrder(int order) override { paidOrder = order; }

private:
    QString m_name;
};

// Creates a recording dialog for whatever form name is asked for, and keeps it until it is
// unloaded.
class RecordingDialogs final : public Dialogs {
public:
    std::map<QString, std::unique_ptr<RecordingDialog>> loaded;
    // One entry for each creation, not for each request: asking twice for a loaded form adds a
    // single name, while asking again after an unload adds a second.
    QStringList loads;
    std::function<void(RecordingDialog&)> onLoad;

    EditorDialog& dialog(const QString& formName) override
    {
        // The reference stays valid even if onLoad asks for further dialogs, because inserting
        // into a std::map does not move its elements.
        auto& slot = loaded[formName];
        if (!slot) {
            slot = std::make_unique<RecordingDialog>(formName);
            loads << formName;
            // The dialog is already in the map here, so the hook can set it up before the command
            // sees it.
            if (onLoad)
                onLoad(*slot);
        }
        return *slot;
    }
    EditorDialog* find(const QString& formName) override
    {
        auto it = loaded.find(formName);
        return it == loaded.end() ? nullptr : it->second.get();
    }
    // Destroys the dialog at once together with its recorded events, so a pointer from get() or
    // find() must not be used afterwards, and a dialog must not be unloaded from within its own
    // hook.
    void unload(const QString& formName) override { loaded.erase(formName); }
    RecordingDialog* get(const QString& formName)
    {
        // The downcast holds because the map contains nothing but RecordingDialog objects. The
        // result is null for a form that is not loaded.
        return static_cast<RecordingDialog*>(find(formName));
    }
};

// Fillers that record their calls and answer with a set outcome.
class FakeFillers final : public DialogFillers {
public:
    // Shared by all fillers: setting it once changes the answer of every one, except the guest
    // filler while tourist is set.
    FillOutcome outcome = FillOutcome::Filled;
    QStringList calls;
    // What a filler writes, e.g. a stale level box.
    std::function<void(const QString& filler, EditorDialog&)> writes;

    // Records the call, then lets the writes hook change the dialog, and answers last, so the hook
    // may still alter outcome for the same call.
    FillOutcome note(const char* name, EditorDialog& d)
    {
        calls << QString::fromLatin1(name);
        if (writes)
            writes(QString::fromLatin1(name), d);
        return outcome;
    }
    FillOutcome fillUser(const QStringList&, EditorDialog& d) override { return note("fillUser", d); }
    FillOutcome fillAccount(const QStringList&, EditorDialog& d) override { return note("fillAccount", d); }
    // Where a test has the guest dialog filled from its record, as the program's filler does.
    std::function<FillOutcome(const QStringList& records, EditorDialog&)> tourist;
    FillOutcome fillTouristAccount(const QStringList& records, EditorDialog& d) override
    {
        // The call is noted and writes runs even when tourist is set; tourist then fills the
        // dialog after it, and its answer replaces the noted one.
        const FillOutcome noted = note("fillTouristAccount", d);
        return tourist ? tourist(records, d) : noted;
    }
    FillOutcome fillEmployee(const QStringList&, EditorDialog& d) override { return note("fillEmployee", d); }
    FillOutcome fillComputer(const QStringList&, EditorDialog& d) override { return note("fillComputer", d); }
    FillOutcome fillApplication(const QStringList&, EditorDialog& d) override { return note("fillApplication", d); }
    FillOutcome fillPhoneNumber(const QStringList&, EditorDialog& d) override { return note("fillPhoneNumber", d); }
    FillOutcome fillScreenSaverSite(const QStringList&, EditorDialog& d) override
    {
        return note("fillScreenSaverSite", d);
    }
    FillOutcome fillStockItem(const QStringList&, EditorDialog& d) override { return note("fillStockItem", d); }
    FillOutcome fillPaymentForm(const QStringList&, EditorDialog& d) override { return note("fillPaymentForm", d); }
    FillOutcome fillCafeInformation(const QStringList&, EditorDialog& d) override
    {
        return note("fillCafeInformation", d);
    }
    FillOutcome fillPaymentMode(const QStringList&, double amount, EditorDialog& d) override
    {
        // Written before note(), so a writes hook sees the amount and can replace it.
        d.setField(QStringLiteral("amount"), amount);
        return note("fillPaymentMode", d);
    }
    FillOutcome renderOrdersOnDesk(const QStringList&) override
    {
        // There is no dialog to pass on, so this bypasses note() and the writes hook does not run.
        calls << QStringLiteral("renderOrdersOnDesk");
        return outcome;
    }
};

class RecordingPanels final : public StatusPanel {
public:
    QString panels[3];
    // Panels are numbered from 1, so panel 2 is stored in panels[1]; numbers outside 1 to 3 would
    // leave the array.
    void setPanelText(int panel, const QString& text) override { panels[panel - 1] = text; }
    QString panelText(int panel) const override { return panels[panel - 1]; }
};

// The operations a window is handed where its test does not follow them: their dialogs and fillers record.
struct RecordedOperations {
    // Prompter, data and status belong to the caller; everything else is a member. Clock is
    // declared before progress, and services after all it names, because members are built in
    // declaration order whatever the order of this list.
    RecordedOperations(Prompter& prompter, modDataAccess& data, StatusPanel& status)
        : progress(clock, status), services{prompter, data, dialogs, fillers, progress, status, printer, {}}
    {
    }
    cafe::test::ManualClock clock;
    ProgressWindow progress;
    RecordingDialogs dialogs;
    FakeFillers fillers;
    cafe::test::RecordingTicketPrinter printer;
    OperationServices services;
    // Stays last: it is built from services, which has to be complete by then.
    modOperations operations{services};
};

// Renderers that show nothing, for read commands whose views a test does not look at; a test overrides the one
// it follows.
class QuietRenderers : public Renderers {
public:
    void renderAccounts(ResultTable&) override {}
    void renderUsers(ResultTable&) override {}
    void renderGeneralLog(ResultTable&, const QString&) override {}
    void renderOrders(ResultTable&) override {}
    void renderPayments(const QStringList&) override {}
    void renderStockItems(const QStringList&) override {}
    void renderPaymentForms(const QStringList&) override {}
    void renderEmployees(const QStringList&) override {}
    void renderEmployeeLog(const QStringList&) override {}
    void renderComputers(const QStringList&) override {}
    void renderApplications(const QStringList&) override {}
    void renderPhoneNumbers(const QStringList&) override {}
    void renderScreenSaverSites(const QStringList&) override {}
    void renderOrderDetail(const QStringList&, const QString&, const QString&) override {}
    void renderProgressiveRate(const QStringList&) override {}
    // The fill functions must return something and answer Empty, so a caller is told that nothing
    // was filled, unlike FakeFillers, which start out with Filled.
    FillOutcome fillSpecialOffer(const QStringList&) override { return FillOutcome::Empty; }
    FillOutcome fillClientConfig(const QString&) override { return FillOutcome::Empty; }
    FillOutcome fillReportingPackages(const QStringList&) override { return FillOutcome::Empty; }
    FillOutcome fillAppConfig() override { return FillOutcome::Empty; }
};

// The read commands a window is handed where its test does not follow them: their views render nothing, into
// list windows of their own.
struct QuietGeneral {
    // Follows the same pattern as RecordedOperations: the caller keeps the three arguments, and
    // the members are declared so that clock precedes progress and services precedes general.
    QuietGeneral(Prompter& prompter, modDataAccess& data, StatusPanel& status)
        : progress(clock, status), services{prompter, data, renderers, windows, progress, {}, {}}
    {
    }
    cafe::test::ManualClock clock;
    ProgressWindow progress;
    QuietRenderers renderers;
    ListWindows windows;
    CommandServices services;
    modGeneral general{services};
};

} // namespace cafe::admin::test
