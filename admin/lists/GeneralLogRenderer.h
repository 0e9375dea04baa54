#pragma once

#include "admin/lists/RenderFrame.h"
#include "platform/ResultTable.h"

#include <QString>

namespace cafe::admin {

class modGeneral;

// The log window's two views.
inline QString callLogView() { return QStringLiteral("AnrufProtokoll"); }
inline QString computerLogView() { return QStringLiteral("ComputerProtokoll"); }

// Fills frmGeneralLog from a log recordset, one column per field, and shows it; writes the caption and stores
// the view; empties the recordset. An empty log closes the window.
void renderGeneralLog(ResultTable& log, const QString& view, RenderServices& services);

// The call report: shows frmIpCallReport modally through the read commands' dialog shower; asks no permission.
void showIpCallReport(modGeneral& general);

} // namespace cafe::admin
