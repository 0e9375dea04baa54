#pragma once

#include "admin/core/ListBehaviour.h"

namespace cafe::admin {

class modGeneral;
class modOperations;

// frmApplications, the programs of the current computer: an action on a row makes its program and its
// computer current. A delete leaves the rows on screen until Refresh; a new program is listed at once.
struct ApplicationsWindow {
    static QString hintText();
    static ListCommands commands(modOperations& operations, modGeneral& general);
};

} // namespace cafe::admin
