#pragma once

namespace cafe::admin {

// Whether the window manager names a window of another program active (the cashier turned to it). False when it
// names one of ours, none, or the program shows on no X server.
bool anotherProgramIsActive();

} // namespace cafe::admin
