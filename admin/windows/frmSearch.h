#pragma once

#include "admin/core/SearchWindow.h"
#include "admin/windows/FormDialog.h"

#include <memory>

namespace Ui {
class frmSearch;
}

namespace cafe::admin {

class ListWindows;

// The search window: its five tabs with their fields, the result grid of the list windows' "frmSearch" with
// the menus "&Bearbeiten", "&Aktionen" and "&Reports" (also the grid's pop-up menu), a double click that acts
// by the tab, and the typed-change search.
class frmSearch final : public FormDialog {
    Q_OBJECT
public:
    frmSearch(SearchWindow& presenter, ListWindows& windows, QWidget* parent = nullptr);
    ~frmSearch() override;

private:
    std::unique_ptr<Ui::frmSearch> m_ui;
};

} // namespace cafe::admin
