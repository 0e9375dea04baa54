#pragma once

#include <functional>
#include <optional>
#include <utility>

namespace cafe {

// Keeps the counter told when the display manager brought no session for the desktop user back (the seat helper
// says so; the X server, and with it the client, is gone then): the runner, which needs no X server, takes the
// computer out of use at the counter ("Aktiv"), and puts it back in use once a session is there again. Only a change
// it made is its own to take back (a computer the staff disabled stays disabled), and while the client holds the
// computer out of use for its own reason (an end that did not put the desktop back), the client puts it back.
class SeatOrder {
public:
    struct Io {
        // Sets the computer's Enabled flag: whether that changed it, none when the database did not take it.
        std::function<std::optional<bool>(bool inOrder)> setInOrder;
        // The client's own note that it took the computer out of use.
        std::function<bool()> clientHolds;
        // This runner's note, kept across its restarts.
        std::function<bool()> holds;
        std::function<void(bool)> hold;
    };
    explicit SeatOrder(Io io) : m_io(std::move(io)) {}

    // What the seat helper said at a look: whether its display manager's session is there or on its way back.
    void seen(bool seatInOrder);

private:
    Io m_io;
    bool m_told = false; // told the counter since the seat went out of order
    bool m_clientHeld = false; // as at the last look
};

} // namespace cafe
