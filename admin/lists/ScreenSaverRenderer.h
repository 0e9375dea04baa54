#pragma once

#include "admin/core/FieldForm.h"
#include "admin/lists/RenderFrame.h"
#include "admin/lists/WorkstationGrid.h"

#include <QStringList>

namespace cafe::admin {

// Fills frmScreenSaver from ScreenSaverSiteRecord strings and shows it. Step-skipping and silent; an Enable
// field that cannot be read shows the page as offline.
void renderScreenSaverSites(const QStringList& sites, RenderServices& services);

// Writes one ScreenSaverSiteRecord into frmNewScreenSaver's fields. Stopping: a record that cannot be read
// shows the render error.
FillOutcome fillScreenSaverSite(const QStringList& sites, FieldForm& form, Prompter& prompter);

} // namespace cafe::admin
