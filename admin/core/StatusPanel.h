#pragma once

#include <QString>

namespace cafe::admin {

// The main window's status bar as the other windows see it: panel 3 carries their notices.
class StatusPanel {
public:
    virtual ~StatusPanel() = default;
    // Panels are numbered from 1.
    virtual void setPanelText(int panel, const QString& text) = 0;
    virtual QString panelText(int panel) const = 0;
};

} // namespace cafe::admin
