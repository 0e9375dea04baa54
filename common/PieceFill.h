#pragma once

#include <QObject>

#include <functional>
#include <optional>

namespace cafe {

// Hands a window's many rows over a piece at a time, one piece per turn of the event loop: the first piece at once,
// so that the first page shows, the rest with paints, timers and keys going on between the pieces.
//
// Idle      nothing given yet
// Filling   pieces are still to come
// Full      every row went in
// Stopped   the rest given up (new rows came, or the window cleared)
class PieceFill final : public QObject {
public:
    enum class Phase { Idle, Filling, Full, Stopped };
    enum class Event { Start, Piece, LastPiece, Stop };
    // The phase after the event; none where it cannot come in that phase.
    static std::optional<Phase> next(Phase from, Event event);

    // Rows from, up to before to.
    using Step = std::function<void(int from, int to)>;

    explicit PieceFill(int pieceRows, QObject* parent = nullptr);

    // Hands rows 0 .. count-1 to `step`, a fill under way given up first; `done` runs after the last piece. A step
    // that throws stops the fill: from start() the throw goes on to the caller, from a later turn it ends there.
    void start(int count, Step step, std::function<void()> done = {});
    void stop();
    Phase phase() const { return m_phase; }
    // The rows handed over so far.
    int handed() const { return m_handed; }
    int pieceRows() const { return m_pieceRows; }

private:
    void move(Event event);
    void piece();

    Phase m_phase = Phase::Idle;
    int m_pieceRows;
    int m_count = 0;
    int m_handed = 0;
    // A turn asked for by an earlier fill finds a later one and does nothing.
    quint64 m_fill = 0;
    Step m_step;
    std::function<void()> m_done;
};

} // namespace cafe
