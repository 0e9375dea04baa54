#pragma once

#include "platform/EngineError.h"

#include <QString>

#include <functional>

namespace cafe::test {

// The error number a call raises, its text in `text` when asked; 0 when it raises nothing.
inline int raisedBy(const std::function<void()>& call, QString* text = nullptr)
{
    try {
        call();
    } catch (const EngineError& e) {
        if (text)
            *text = e.text();
        return e.number();
    }
    return 0;
}

} // namespace cafe::test
