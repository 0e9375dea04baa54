#pragma once

namespace cafe::client {

// A step whose failure ends nothing it began: it is passed over, and the sequence goes on. A step after which
// something must be ended again (an accepted login, a started desktop) is not run through this.
template <class F>
void guarded(F&& step)
{
    try {
        step();
    } catch (...) {
    }
}

} // namespace cafe::client
