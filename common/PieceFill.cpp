/*
 * Feeds rows to a callback in pieces, queueing each further piece as an event to this object. A
 * table of phases decides which events may come, and a running fill number tells a queued turn
 * whether its fill is still the current one. Starting, stopping and the queued turns share the
 * callbacks and the row count.
 */
#include "common/PieceFill.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace cafe {

std::optional<PieceFill::Phase> PieceFill::next(Phase from, Event event)
{
    switch (event) {
    case Event::Start:
        return Phase::Filling;
    case Event::Piece:
        return from == Phase::Filling ? std::optional(Phase::Filling) : std::nullopt;
    case Event::LastPiece:
        return from == Phase::Filling ? std::optional(Phase::Full) : std::nullopt;
    case Event::Stop:
        // Stopping outside a fill keeps the phase, so a stop is allowed at any time.
        return from == Phase::Filling ? Phase::Stopped : from;
    }
    return std::nullopt;
}

PieceFill::PieceFill(int pieceRows, QObject* parent) : QObject(parent), m_pieceRows(std::max(1, pieceRows)) {}

void PieceFill::move(Event event)
{
    const std::optional<Phase> to = next(m_phase, event);
    if (!to)
        throw std::logic_error("a fill's piece came where none was under way");
    m_phase = *to;
}

void PieceFill::start(int count, Step step, std::function<void()> done)
{
    stop();
    move(Event::Start);
    ++m_fill;
    m_count = std::max(0, count);
    m_handed = 0;
    m_step = std::move(step);
    m_done = std::move(done);
    try {
        piece();
    } catch (...) {
        stop();
        throw;
    }
}

void PieceFill::stop()
{
    move(Event::Stop);
    if (m_phase != Phase::Filling) {
        m_step = nullptr;
        m_done = nullptr;
    }
}

void PieceFill::piece()
{
    // With 250 rows in pieces of 100, the calls are 0-100, 100-200 and 200-250. A count of 0 skips
    // the step and goes straight to the end.
    const int to = std::min(m_count, m_handed + m_pieceRows);
    // Copied before the step runs, since a step that calls start() raises the number.
    const quint64 fill = m_fill;
    if (to > m_handed)
        m_step(m_handed, to);
    // The step may have given up or begun another fill.
    if (fill != m_fill || m_phase != Phase::Filling)
        return;
    m_handed = to;
    if (m_handed < m_count) {
        move(Event::Piece);
        QMetaObject::invokeMethod(
            this,
            [this, fill = m_fill] {
                if (fill != m_fill || m_phase != Phase::Filling)
                    return;
                try {
                    piece();
                } catch (...) {
                    stop();
                }
            },
            Qt::QueuedConnection);
        return;
    }
    move(Event::LastPiece);
    m_step = nullptr;
    // Emptied before the call, so that a new fill begun by the callback keeps its own.
    if (auto done = std::exchange(m_done, nullptr))
        done();
}

} // namespace cafe
