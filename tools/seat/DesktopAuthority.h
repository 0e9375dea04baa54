#pragma once

// The file that holds the customer's own cookie for his desktop, in the folder of the socket the gate waits on
// (root's, written by nobody else): named alike by the seat helper, which makes it anew for each customer, and by the
// gate, which hands it to the desktop as XAUTHORITY.
namespace cafe::seat {

inline constexpr char desktopAuthorityName[] = "desktop.Xauthority";

} // namespace cafe::seat
