#pragma once

#include "admin/core/FieldForm.h"
#include "admin/lists/RenderFrame.h"
#include "admin/lists/WorkstationGrid.h"

#include <QStringList>

namespace cafe::admin {

// Fills frmApplications from ApplicationRecord strings and shows it. Step-skipping and silent; it runs the
// progress window of its own, so a cancel left over from an earlier list cannot cut this one short.
void renderApplications(const QStringList& applications, RenderServices& services);

// Writes one ApplicationRecord into frmNewApplication's fields. Stopping.
FillOutcome fillApplication(const QStringList& applications, FieldForm& form, Prompter& prompter);

} // namespace cafe::admin
