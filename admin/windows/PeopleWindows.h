#pragma once

namespace cafe::admin {

class frmListWindow;
class ListWindow;

// What the customers', logs', employees' and search windows add to the common list window: the width of the
// list reported in twips for the grid layouts, and in the log window its image list ImageListLogType and the
// call-report entry mnuCreateReport (Ctrl+R), offered while the call log is shown.
void extendPeopleWindow(frmListWindow& widget, ListWindow& window);

} // namespace cafe::admin
