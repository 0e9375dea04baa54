#pragma once

#include "admin/core/SearchWindow.h"
#include "admin/windows/FormDialog.h"

#include <QPointer>

#include <memory>

class QMdiSubWindow;

namespace Ui {
class frmSearch;
}

namespace cafe::admin {

class ListWindows;

// The search window, a window of the main window's work area: its five tabs with their fields, the result grid of
// the list windows' "frmSearch" with the menus "&Bearbeiten", "&Aktionen" and "&Reports" (in the main window's
// menu bar while it is active, also the grid's pop-up menu), a double click that acts by the tab, and the
// typed-change search.
class frmSearch final : public FormDialog {
    Q_OBJECT
public:
    frmSearch(SearchWindow& presenter, ListWindows& windows, QWidget* parent = nullptr);
    ~frmSearch() override;

    void reject() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::frmSearch> m_ui;
    // Its frame in the main window's work area.
    QPointer<QMdiSubWindow> m_sub;
};

} // namespace cafe::admin
