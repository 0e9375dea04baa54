/*
 * Checks the KeptPhase state object by feeding it short lists of events and comparing the phases
 * it ends in, and the steps it asks for, with tables. Driver turns each event into one call on the
 * state and appends a letter for the step that comes back, so the order of the steps is compared
 * as one string. The close, the word and the note are phases of their own in one object: a close
 * under way stays as it is while words go out and answers arrive. The tests use no clock, database
 * or settings; the outcome of each call is part of the event.
 */
#include "client/session/KeptPhase.h"

#include <gtest/gtest.h>

#include <QString>

#include <optional>
#include <vector>

namespace cafe::client::test::keptphase {
namespace {

using Close = KeptPhase::Close;
using Word = KeptPhase::Word;

enum class E {
    Close,        // a close asked for, with something left, while it may close
    CloseNotNow,  // ... while a session runs or a log-out is on its way
    CloseNothing, // ... with nothing left
    Closed,       // the close answered
    Out,          // the word "out of order"
    In,           // the word "in use again", after the note says it was told
    InNever,      // ... when the note says it never was
    OutLanded,    // the answer of "out of order": it landed
    OutMissed,    // ... it did not
    InLanded,
    InMissed,
};

// Feeds the events; what they led to, in letters: N answered at once, W waits for the close under way, C the close
// starts, S the word goes out, R it is tried again, B the note is taken back, X the answer is late.
struct Driver {
    KeptPhase state;
    // Grows over the whole life of a Driver, so each case takes a new one.
    QString told;

    // `outOfOrder` names the word this answer belongs to, which lets the state tell the awaited
    // answer from one that a later word overtook. A landed word with nothing to follow adds no
    // letter, so {Out, OutLanded} reads "S".
    void answer(bool outOfOrder, bool landed)
    {
        switch (state.answered(outOfOrder, landed)) {
        case KeptPhase::Answer::Late:
            told += "X";
            break;
        case KeptPhase::Answer::Retry:
            told += "R";
            break;
        case KeptPhase::Answer::TakeNoteBack:
            told += "B";
            break;
        case KeptPhase::Answer::Landed:
            break;
        }
    }
    // The lambda stands for reading the note, whether "out of order" was ever told. An "S" is
    // added only if the state lets the word go out: {Out, Out} gives a single "S", as the first is
    // still on its way, and InNever after a missed word gives none.
    void tell(bool outOfOrder, bool toldBefore)
    {
        if (state.tell(outOfOrder, [toldBefore] { return toldBefore; }))
            told += "S";
    }
    void run(E e)
    {
        // `may` is whether closing is allowed now, `left` whether something remains to be closed.
        // Either one false gives "N"; with both true it is "C" for the first and "W" while that
        // close is still unanswered.
        const auto close = [this](bool may, bool left) {
            switch (state.closeAsked(may, left)) {
            case KeptPhase::CloseStep::AnswerNow:
                told += "N";
                break;
            case KeptPhase::CloseStep::Wait:
                told += "W";
                break;
            case KeptPhase::CloseStep::Start:
                told += "C";
                break;
            }
        };
        switch (e) {
        case E::Close:
            close(true, true);
            break;
        case E::CloseNotNow:
            close(false, true);
            break;
        case E::CloseNothing:
            close(true, false);
            break;
        case E::Closed:
            state.closeAnswered();
            break;
        case E::Out:
            tell(true, true);
            break;
        case E::In:
            tell(false, true);
            break;
        case E::InNever:
            tell(false, false);
            break;
        case E::OutLanded:
        case E::OutMissed:
            answer(true, e == E::OutLanded);
            break;
        case E::InLanded:
        case E::InMissed:
            answer(false, e == E::InLanded);
            break;
        }
    }
    void run(const std::vector<E>& events)
    {
        for (E e : events)
            run(e);
    }
};

TEST(KeptPhaseTest, EventsLeadToTheirPhaseAndWhatFollows)
{
    // Events run in order and `told` holds one letter for each step. For {Out, In, OutLanded,
    // InLanded} the two words give "SS", the answer to the overtaken first word gives "X", and the
    // landing of the second gives "B", together "SSXB".
    const struct {
        const char* what;
        std::vector<E> events;
        Close close;
        Word word;
        QString told;
        // The word still to be said again: true for "out of order", false for "in use again". It
        // is empty in the rows that end in another phase than Unsaid.
        std::optional<bool> unsaid = std::nullopt;
    } cases[] = {
        {"a close starts", {E::Close}, Close::Closing, Word::Unsent, "C"},
        {"who asks meanwhile waits for it", {E::Close, E::Close}, Close::Closing, Word::Unsent, "CW"},
        {"... and the next starts anew", {E::Close, E::Close, E::Closed, E::Close}, Close::Closing, Word::Unsent,
            "CWC"},
        {"none while it may not close", {E::CloseNotNow}, Close::Idle, Word::Unsent, "N"},
        {"... even beside one under way", {E::Close, E::CloseNotNow}, Close::Closing, Word::Unsent, "CN"},
        {"none with nothing left", {E::CloseNothing}, Close::Idle, Word::Unsent, "N"},
        {"out of order is said", {E::Out}, Close::Idle, Word::Sending, "S"},
        {"... once", {E::Out, E::Out}, Close::Idle, Word::Sending, "S"},
        {"... and landed", {E::Out, E::OutLanded, E::Out}, Close::Idle, Word::Said, "S"},
        {"... or not: said again by the next flush", {E::Out, E::OutMissed}, Close::Idle, Word::Unsaid, "SR", true},
        {"... which says it", {E::Out, E::OutMissed, E::Out, E::OutLanded}, Close::Idle, Word::Said, "SRS"},
        {"in use again is said", {E::Out, E::OutLanded, E::In}, Close::Idle, Word::Sending, "SS"},
        {"... and its note taken back once it landed", {E::Out, E::OutLanded, E::In, E::InLanded}, Close::Idle,
            Word::Said, "SSB"},
        {"a taking back that did not land", {E::Out, E::OutLanded, E::In, E::InMissed}, Close::Idle, Word::Unsaid,
            "SSR", false},
        {"nothing to take back never told", {E::InNever}, Close::Idle, Word::Unsent, ""},
        {"... and an unsaid word passed over", {E::Out, E::OutMissed, E::InNever}, Close::Idle, Word::Unsent, "SR"},
        {"a later word overtakes one on its way", {E::Out, E::In, E::OutMissed}, Close::Idle, Word::Sending, "SSX"},
        {"... and lands", {E::Out, E::In, E::OutLanded, E::InLanded}, Close::Idle, Word::Said, "SSXB"},
        {"the word and the close go on beside each other", {E::Close, E::Out, E::OutMissed, E::Closed},
            Close::Idle, Word::Unsaid, "CSR", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Driver d;
        d.run(c.events);
        EXPECT_EQ(KeptPhase::nameOf(d.state.close()), KeptPhase::nameOf(c.close));
        EXPECT_EQ(KeptPhase::nameOf(d.state.word()), KeptPhase::nameOf(c.word));
        EXPECT_EQ(d.told, c.told);
        EXPECT_EQ(d.state.unsaid(), c.unsaid);
        // Refused closes and late answers are ordinary events, so rows with "N" or "X" must not
        // count as faults either.
        EXPECT_EQ(d.state.faults(), 0);
    }
}

TEST(KeptPhaseTest, ALateAnswerInEveryPhaseMovesNothing)
{
    // Each phase of the word, beside a close under way; the late answer is the one for the other word, or any when
    // none is on its way.
    const struct {
        Word word;
        std::vector<E> events;
        std::vector<E> late;
    } phases[] = {
        {Word::Unsent, {E::Close}, {E::OutLanded, E::OutMissed, E::InLanded, E::InMissed}},
        {Word::Sending, {E::Close, E::Out}, {E::InLanded, E::InMissed}},
        {Word::Said, {E::Close, E::Out, E::OutLanded}, {E::InLanded, E::InMissed}},
        {Word::Unsaid, {E::Close, E::Out, E::OutMissed}, {E::OutLanded, E::OutMissed, E::InLanded, E::InMissed}},
    };
    for (const auto& p : phases) {
        for (E late : p.late) {
            SCOPED_TRACE(qPrintable(KeptPhase::nameOf(p.word) + QStringLiteral(" / late %1").arg(int(late))));
            Driver d;
            d.run(p.events);
            // Stops here if the events no longer reach the phase under test, as the checks below
            // would then speak about another phase.
            ASSERT_EQ(d.state.word(), p.word);
            // The phase alone does not tell which of the two words it is about, so that is kept
            // and compared as well.
            const auto was = d.state.outOfOrder();
            const QString told = d.told;
            d.run(late);
            EXPECT_EQ(d.state.word(), p.word);
            EXPECT_EQ(d.state.outOfOrder(), was);
            EXPECT_EQ(d.state.close(), Close::Closing);
            EXPECT_EQ(d.told, told + "X");
            EXPECT_EQ(d.state.faults(), 0);
        }
    }
}

// The second argument is whether the settings took the note. After a refusal the state holds on to
// the value, here true, so that it can be written again; once taken, nothing is left to write.
TEST(KeptPhaseTest, ANoteTheSettingsDidNotTakeStandsUntilTheyDo)
{
    KeptPhase state;
    state.noteWritten(true, false);
    EXPECT_EQ(state.note(), KeptPhase::Note::Unsaved);
    EXPECT_EQ(state.noteUnsaved(), true);
    state.noteWritten(true, true);
    EXPECT_EQ(state.note(), KeptPhase::Note::Stored);
    EXPECT_EQ(state.noteUnsaved(), std::nullopt);
}

TEST(KeptPhaseTest, ACloseAnsweredWithoutOneIsAFault)
{
    // Both lists end in Idle, one on a fresh state and one after a whole close. The second shows
    // that one start pays for one answer: a repeated answer is a fault too.
    for (const std::vector<E>& reach : {std::vector<E>{}, std::vector<E>{E::Close, E::Closed}}) {
        Driver d;
        d.run(reach);
        std::vector<QString> seen;
        // Watched only after the events that lead here, so `seen` holds just the fault of the
        // extra answer. The phase it reports is the one the state was in when the answer came.
        d.state.faultLog().watch([&](const QString& phase, const QString&) { seen.push_back(phase); });
        d.run(E::Closed);
        EXPECT_EQ(d.state.faults(), 1);
        EXPECT_EQ(seen, std::vector<QString>{QStringLiteral("Idle")});
        EXPECT_EQ(d.state.close(), Close::Idle);
    }
}

} // namespace
} // namespace cafe::client::test::keptphase
