#pragma once

#include <QString>

namespace cafe::client {

// Where what this computer left open in the cafe database stands, and what each event leads to; LeftSessionClose does
// what it says. Two parts beside each other:
//
// What is left:
//   Owed    something may be left open (at the start, a log-out kept, a note kept while a close ran): the next
//           close runs the engines' close
//   Clear   a close landed and nothing was kept since
//   moves: Clear -> Owed (owed, kept); Owed -> Clear (a close landed that booked every note then kept)
// The notes in the client's settings:
//   Saved    the settings hold them as they stand: a change starts from what the settings hold (another client of
//            this computer may have kept one)
//   Unsaved  they do not: memory holds them as they should stand, and each look writes them again
//   moves: each write leads to Saved or Unsaved by whether the settings took it
//
// Every event is allowed in every phase: a note may be kept or booked whatever stands, so no move is forbidden.
class LeftPhase {
public:
    enum class Left { Owed, Clear };
    enum class Notes { Saved, Unsaved };

    static QString nameOf(Left left) { return left == Left::Owed ? QStringLiteral("Owed") : QStringLiteral("Clear"); }
    static QString nameOf(Notes notes)
    {
        return notes == Notes::Saved ? QStringLiteral("Saved") : QStringLiteral("Unsaved");
    }

    Left left() const { return m_left; }
    Notes notes() const { return m_notes; }

    // ---- Events ----
    void owe() { m_left = Left::Owed; }
    // A log-out that did not land is kept until a close lands.
    void kept() { m_left = Left::Owed; }
    // A close landed; `keptMeanwhile`: a note was kept while it ran, which it did not book.
    void closeLanded(bool keptMeanwhile) { m_left = keptMeanwhile ? Left::Owed : Left::Clear; }
    // The settings took the notes, or did not.
    void written(bool taken) { m_notes = taken ? Notes::Saved : Notes::Unsaved; }

    // ---- What follows ----
    // The close runs the engines' close; else it only writes the notes again when they are unsaved.
    bool closeRuns() const { return m_left == Left::Owed; }
    // A change of the notes starts from what the settings hold.
    bool startsFromSettings() const { return m_notes == Notes::Saved; }
    // A change writes the notes when it added one, and every look while they are unsaved.
    bool writes(bool added) const { return added || m_notes == Notes::Unsaved; }

private:
    Left m_left = Left::Owed; // the client before may have left a session open
    Notes m_notes = Notes::Saved;
};

} // namespace cafe::client
