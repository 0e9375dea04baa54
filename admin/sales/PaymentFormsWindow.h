#pragma once

#include <QObject>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class ListWindow;
class StatusPanel;

// The public methods and buttons of frmPaymentForms "Alle Zahlungsarten" over its list window. It lives as
// long as the window: the program makes one as a child of each loaded list window.
class PaymentFormsWindow final : public QObject {
    Q_OBJECT
public:
    PaymentFormsWindow(ListWindow& window, Prompter& prompter, StatusPanel& status);
    ~PaymentFormsWindow() override;

    static QString hintText();
    // The one belonging to the loaded list window, or null.
    static PaymentFormsWindow* of(ListWindow* window);

    void Form_Activate();
    void selectRow();
    void mnuAddNew_Click();
    void mnuEditSelected_Click() { cmdEdit_Click(); }
    void mnuDeleteSelected_Click() { CmdDelete_Click(); }
    void mnuSelectAll_Click();
    void Grid_DblClick() { cmdEdit_Click(); }
    void cmdRefresh_Click();
    void cmdEdit_Click();
    void CmdDelete_Click();

private:
    // The payment form ID of a model row; nullopt tells that no entry is selected.
    bool takeRow(int row);

    ListWindow& m_window;
    Prompter& m_prompter;
    StatusPanel& m_status;
};

} // namespace cafe::admin
