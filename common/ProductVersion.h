#pragma once

namespace cafe {

// The version of Zorvane, the counter's and the workstation's alike, as their windows name it ("Zorvane 3.0"). The
// engines carry versions of their own.
inline constexpr int ZorvaneMajor = 3;
inline constexpr int ZorvaneMinor = 0;

} // namespace cafe
