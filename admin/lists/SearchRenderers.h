#pragma once

#include "admin/lists/RenderFrame.h"

#include <QStringList>

namespace cafe::admin {

// The search window's result grid: its one instance lives in the list windows under this name.
inline QString searchFormName() { return QStringLiteral("frmSearch"); }
constexpr int searchDesignWidthTwips = 9000;

// Each rebuilds the search grid from one kind of record string: the tab's three titles and one row per
// record, the ID visible in column 0. Users and accounts skip what fails; the others stop at the first failure
// with the render error, keeping the rows written. None shows, closes or counts anything.
void renderUserSearch(const QStringList& records, RenderServices& services);
void renderAccountSearch(const QStringList& records, RenderServices& services);
void renderEmployeeSearch(const QStringList& records, RenderServices& services);
void renderComputerSearch(const QStringList& records, RenderServices& services);
void renderPhoneSearch(const QStringList& records, RenderServices& services);

} // namespace cafe::admin
