#pragma once

namespace cafe::client {

// A step of a window handler that fails is passed over and the handler goes on; nothing reaches Qt's event loop.
template <class F>
void passOver(F&& step) noexcept
{
    try {
        step();
    } catch (...) {
    }
}

} // namespace cafe::client
