#pragma once

#include "client/session/ClientSeams.h"

#include <functional>
#include <memory>

namespace cafe::client {

// A window's question that is asked once at a time: a further press while it is open asks nothing. `accepted`
// runs for any answer but Cancel, and not at all once the owner (and with it this question) is gone.
class SingleQuestion {
public:
    bool isOpen() const { return *m_open; }

    void ask(ClientScreens& screens, const MessageRequest& request, std::function<void()> accepted)
    {
        if (*m_open)
            return;
        *m_open = true;
        std::weak_ptr<bool> open = m_open;
        screens.showMessage(request, [open, accepted = std::move(accepted)](DialogAnswer answer) {
            const auto living = open.lock();
            if (!living)
                return;
            *living = false;
            if (answer != DialogAnswer::Cancel)
                accepted();
        });
    }

private:
    std::shared_ptr<bool> m_open = std::make_shared<bool>(false);
};

} // namespace cafe::client
