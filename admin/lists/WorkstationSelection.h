#pragma once

#include <optional>

namespace cafe::admin {

class ListWindow;

// The ID in a hidden column of the grid's current row; nullopt when no row is current or the cell holds no
// whole number (a record whose ID could not be read), so that edit and delete refuse instead of acting on
// another record.
std::optional<int> currentRowId(const ListWindow& window, int column);

// What the workstation windows' edit and delete buttons make current before they call the command layer.
// False, and nothing changed, when the current row holds no usable ID.
bool takeCurrentComputer(const ListWindow& frmComputers);
bool takeCurrentApplication(const ListWindow& frmApplications);
bool takeCurrentPhoneNumber(const ListWindow& frmPhoneNumbers);
bool takeCurrentScreenSaverSite(const ListWindow& frmScreenSaver);

} // namespace cafe::admin
