#pragma once

#include <QThreadPool>

#include <memory>
#include <utility>

namespace cafe {

// Lets go of a value on a thread of Qt's pool: freeing a read or report of 100,000 rows, a string or more per cell,
// held the window thread 20-70 ms on a busy machine. The memory goes there only where the value held the last
// references to what it shares, so every holder on the window thread hands its copy over.
template <class T>
void releaseElsewhere(T value)
{
    auto held = std::make_shared<T>(std::move(value));
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

} // namespace cafe
