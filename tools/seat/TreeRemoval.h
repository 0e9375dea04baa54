#pragma once

#include <string>
#include <vector>

namespace cafe::seat {

// Removes the entry `name` of the open folder `parent` whole, whatever it is and whoever owns it, through no link:
// every folder below is opened relative to the one above it and its entries removed relative to it, so no depth of
// the tree (a path far past PATH_MAX), no name and no mode stops it; a folder shut to its owner is opened again by
// its mode (the caller's own), and the way back up is checked to lead to the folder that was entered. At most a
// few descriptors are held, however deep it goes. A file system mounted anywhere in it is not entered (asked
// nothing, it cannot hold the walk) and stays, with what holds it. True when nothing is left at the name; what
// stayed is said in `failures` (a path below the name, shortened, and why).
bool removeWhole(int parent, const char* name, std::vector<std::string>* failures = nullptr);

} // namespace cafe::seat
