#pragma once

#include <functional>
#include <utility>

namespace cafe {

// Keeps the counter told when the display manager brought no session for the desktop user back (the seat helper
// says so; the X server, and with it the client, is gone then): the runner, which needs no X server, says under
// its own word that the computer is out of order, and takes the word back once a session is there again. The word
// is apart from the staff's switch and the client's word, so none of them undoes another.
class SeatOrder {
public:
    struct Io {
        // Sets the runner's word at the counter; false when the database did not take it.
        std::function<bool(bool inOrder)> setInOrder;
        // This runner's note that its word may stand, kept across its restarts.
        std::function<bool()> holds;
        std::function<void(bool)> hold;
    };
    explicit SeatOrder(Io io) : m_io(std::move(io)) {}

    // What the seat helper said at a look: whether its display manager's session is there or on its way back.
    void seen(bool seatInOrder);

private:
    Io m_io;
    bool m_told = false; // the word landed since the seat went out of order
};

} // namespace cafe
