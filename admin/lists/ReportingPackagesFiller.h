#pragma once

#include "admin/core/FieldForm.h"
#include "admin/lists/RenderFrame.h"

#include <QStringList>

namespace cafe::admin {

class ListWindow;

// The lines of frmReportingPackages' list box listReporingPackages, in order.
QStringList reportingPackageLines(const ListWindow& window);
// Replaces the lines.
void setReportingPackageLines(ListWindow& window, const QStringList& lines);

// Appends each record's program file to frmReportingPackages' list and shows the window modal. Stopping: a
// record that cannot be read shows the render error and the window is not opened. Empty when there was no
// record (the window still opens, with an empty list).
FillOutcome fillReportingPackages(const QStringList& packages, RenderServices& services);

} // namespace cafe::admin
