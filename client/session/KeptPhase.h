#pragma once

#include "client/session/PhaseFaults.h"

#include <QString>

#include <functional>
#include <optional>

namespace cafe::client {

// Where the kept writes are, and what each event leads to; KeptWrites does what they say. Everything runs on the
// session's thread. Two parts that go on beside each other:
//
// The close of what this computer left open:
//   Idle      no close under way
//   Closing   its calls are on their way: who asks meanwhile learns how that one ended
//   moves: Idle -> Closing (asked, something is left, and it may close)   Closing -> Idle (answered)
//
// The client's word to the counter whether the computer is out of order (true) or in use again (false), with the
// word it is about:
//   Unsent    none this run (or one that did not land was passed over by a word that needed saying to nobody)
//   Sending   on its way                      Said      it landed
//   Unsaid    it did not land: the next flush says it again
//   moves: each phase -> Sending (a word that differs from the one sent, or that was not said yet);
//          Sending -> Said, Unsaid (its answer); Unsaid -> Unsent (taking back a word the counter never held)
//   An answer for a word other than the one sent last (a later word overtook it) is late: nothing moves.
//
// The note of the word, kept across a restart in the client's settings: Stored, or Unsaved with the word the
// settings should hold, written again at the next look.
//
// Any other move is a fault: counted, logged critical, and the phase stays.
class KeptPhase {
public:
    enum class Close { Idle, Closing };
    enum class Word { Unsent, Sending, Said, Unsaid };
    enum class Note { Stored, Unsaved };

    static QString nameOf(Close close);
    static QString nameOf(Word word);

    Close close() const { return m_close; }
    Word word() const { return m_word; }
    // The word the phase is about (none in Unsent).
    std::optional<bool> outOfOrder() const;
    Note note() const { return m_noteUnsaved ? Note::Unsaved : Note::Stored; }
    std::optional<bool> noteUnsaved() const { return m_noteUnsaved; }
    int faults() const { return m_faults.count(); }
    PhaseFaults& faultLog() { return m_faults; }

    // ---- The close ----
    enum class CloseStep { AnswerNow, Wait, Start };
    // A close is asked for: answered at once when it may not close or nothing is left, else it starts, or waits
    // for the one under way.
    CloseStep closeAsked(bool mayClose, bool somethingLeft);
    void closeAnswered();

    // ---- The word ----
    // A word to say: true when it goes out (-> Sending). The same word sent or said already goes not again; taking
    // back a word that `toldBefore` (the note) says was never told goes neither.
    bool tell(bool outOfOrder, const std::function<bool()>& toldBefore);
    enum class Answer { Late, Retry, TakeNoteBack, Landed };
    // The answer of a word: late when another word was sent since; a word that did not land is tried again at the
    // loop's next wait; a taking back that landed takes the note back.
    Answer answered(bool outOfOrder, bool landed);
    // The word the next flush says again.
    std::optional<bool> unsaid() const;

    // ---- The note ----
    // What the settings took, or did not take (the word stands in memory until they do).
    void noteWritten(bool outOfOrder, bool taken);

private:
    Close m_close = Close::Idle;
    Word m_word = Word::Unsent;
    bool m_value = false; // the word's (not in Unsent)
    std::optional<bool> m_noteUnsaved;
    PhaseFaults m_faults{"the kept writes"};
};

} // namespace cafe::client
