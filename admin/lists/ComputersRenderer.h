#pragma once

#include "admin/core/FieldForm.h"
#include "admin/lists/RenderFrame.h"
#include "admin/lists/WorkstationGrid.h"

#include <QStringList>

namespace cafe::admin {

// Fills frmComputers from ComputerRecord strings and shows it. Stopping: a record that cannot be read ends the
// list with the render error.
void renderComputers(const QStringList& computers, RenderServices& services);

// Writes one ComputerRecord into frmNewComputer's fields (the last record when there are several).
FillOutcome fillComputer(const QStringList& computers, FieldForm& form, Prompter& prompter);

} // namespace cafe::admin
