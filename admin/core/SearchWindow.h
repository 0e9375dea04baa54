#pragma once

#include "admin/core/DialogPresenter.h"
#include "admin/core/ListWindow.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

namespace cafe::admin {

class ListModel;
class modDataAccess;
class modGeneral;
class modOperations;

// frmSearch "Suchen und bearbeiten": finds customers, accounts, employees, computers or prefixes on five tabs
// (the tab is the context), on Enter, the search button or, while chkSearchWhileTyping is ticked, as the
// employee types; its actions hand the chosen row's object to the core's commands. The results fill the grid of
// the list windows' "frmSearch" through the search renderers.
class SearchWindow final : public DialogPresenter {
    Q_OBJECT
public:
    // The renderer of each tab's results (an empty list writes only the titles).
    struct Renderers {
        std::function<void(const QStringList&)> users, accounts, employees, computers, phones;
    };

    SearchWindow(Services services, modOperations& operations, modGeneral& general, modDataAccess& data,
        ListWindows& windows, Renderers renderers, QObject* parent = nullptr);
    ~SearchWindow() override;

    static QString hintText();
    static QString notPossibleText();
    static QString noAccountText();
    // What failed when the found customer's account could not be read for his top-up.
    static QString topUpUnreadText();
    static QString logoutQuestionText();

    QString getContext() const { return m_context; }
    void setContext(const QString& context) { m_context = context; }
    ListModel& grid();

    void Form_Activate() override { showHint(hintText()); }
    Q_INVOKABLE void cmdSearch_Click();
    Q_INVOKABLE void cmdClose_Click() { unload(); }
    void TabStrip_Click();
    void Grid_DblClick();
    void selectRow();
    void mnSelectAll_Click();
    void mnuEditSelected_Click();
    void mnuShowSelected_Click();
    void mnuUpgradeAccount_Click();
    void mnuViewPayments_Click();
    void mnuConvertTouristAccount_Click();
    void mnuReportTurnovers_Click();
    void mnuReportUsage_Click();
    void mnuDeleteSelected_Click();
    void mnuLogoutSelected_Click();

    Q_INVOKABLE void txtFirstName_KeyPress(int key) { enter(key); }
    Q_INVOKABLE void txtLastName_KeyPress(int key) { enter(key); }
    Q_INVOKABLE void txtuserName_KeyPress(int key) { enter(key); }
    Q_INVOKABLE void txtEmployeeFirstName_KeyPress(int key) { enter(key); }
    Q_INVOKABLE void txtEmployeeLastName_KeyPress(int key) { enter(key); }
    Q_INVOKABLE void txtComputerName_KeyPress(int key) { enter(key); }
    Q_INVOKABLE void txtPhonePrefix_KeyPress(int key) { enter(key); }
    Q_INVOKABLE void txtPhoneDestination_KeyPress(int key) { enter(key); }

protected:
    void onChange(const QString& control) override;
    void Form_Unload() override { clearHint(); }

private:
    enum class Action { Edit, Show, TopUp, Payments, Convert, Turnover, Usage };

    void enter(int key);
    void search();
    // The action for the one chosen row; the command of the context or the not-possible text.
    void onOne(Action action);
    bool runOne(Action action, int row, int id);
    void topUpUser(int id);
    std::optional<int> rowId(int row);

    QPointer<ListWindows> m_windows;
    Renderers m_renderers;
    modOperations& m_operations;
    modGeneral& m_general;
    modDataAccess& m_data;
    QString m_context;
};

} // namespace cafe::admin
