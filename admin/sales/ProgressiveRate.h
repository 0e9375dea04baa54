#pragma once

#include "admin/core/DialogPresenter.h"

#include <QList>
#include <QStringList>

namespace cafe::admin {

class ListWindow;

// frmProgressiveRate "Progressiver Stundensatz (Flat Accounts)": the price steps as the filler put them into the
// grid, edited there and stored as a whole on Save. The dialog keeps its rows itself and writes them into the
// grid after each change; the grid's current row is where the employee clicked.
class ProgressiveRate final : public DialogPresenter {
    Q_OBJECT
public:
    ProgressiveRate(Services services, ListWindow& window, QObject* parent = nullptr);

    static QString hintText();
    static QString saveFailedText();

    QList<QStringList> rows() const { return m_rows; }

    void Form_Activate() override { showHint(hintText()); }
    Q_INVOKABLE void cmdAddToList_Click();
    Q_INVOKABLE void cmdEdit_Click();
    Q_INVOKABLE void CmdDelete_Click();
    Q_INVOKABLE void cmdClear_Click();
    Q_INVOKABLE void CmdSave_Click();
    Q_INVOKABLE void cmdCancel_Click() { unload(); }

protected:
    void Form_Unload() override { clearHint(); }

private:
    void showRows(int currentRow);

    ListWindow& m_window;
    QStringList m_titles;
    QList<QStringList> m_rows;
};

} // namespace cafe::admin
