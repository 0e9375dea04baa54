/*
 * Checks LeftPhase, which keeps two things side by side: whether the computer still owes a close,
 * and whether the settings hold the current notes. Lists of events are run on a new state, then
 * both phases and the questions answered from them are compared with a table. A close that lands
 * does not make unsaved notes saved, and a write that fails does not change what is owed.
 */
#include "client/session/LeftPhase.h"

#include <gtest/gtest.h>

#include <vector>

namespace cafe::client::test::leftphase {
namespace {

using Left = LeftPhase::Left;
using Notes = LeftPhase::Notes;

enum class E {
    Owe,          // something may be left open
    Kept,         // a log-out that did not land is kept
    Landed,       // a close landed and booked everything kept
    LandedLate,   // a close landed after a note was kept that it did not book
    Taken,        // the settings took the notes
    NotTaken,     // they did not
};

void run(LeftPhase& state, E e)
{
    switch (e) {
    case E::Owe:
        state.owe();
        break;
    case E::Kept:
        state.kept();
        break;
    case E::Landed:
    case E::LandedLate:
        // The argument is true when a note was kept that this close did not book; the state then
        // stays Owed instead of turning Clear.
        state.closeLanded(e == E::LandedLate);
        break;
    case E::Taken:
    case E::NotTaken:
        state.written(e == E::Taken);
        break;
    }
}

TEST(LeftPhaseTest, EventsLeadToTheirPhaseAndWhatFollows)
{
    const struct {
        const char* what;
        std::vector<E> events;
        Left left;
        Notes notes;
    } cases[] = {
        {"a client that starts owes a close", {}, Left::Owed, Notes::Saved},
        {"a close that landed", {E::Landed}, Left::Clear, Notes::Saved},
        {"a log-out kept", {E::Landed, E::Kept, E::Taken}, Left::Owed, Notes::Saved},
        {"... that the settings did not take", {E::Landed, E::Kept, E::NotTaken}, Left::Owed, Notes::Unsaved},
        {"... booked by the next close, the notes still unsaved", {E::Landed, E::Kept, E::NotTaken, E::Landed},
            Left::Clear, Notes::Unsaved},
        {"... until they are taken", {E::Landed, E::Kept, E::NotTaken, E::Landed, E::Taken}, Left::Clear,
            Notes::Saved},
        {"a note kept while the close ran stays owed", {E::Kept, E::LandedLate}, Left::Owed, Notes::Saved},
        {"owed again", {E::Landed, E::Owe}, Left::Owed, Notes::Saved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LeftPhase state;
        for (E e : c.events)
            run(state, e);
        EXPECT_EQ(LeftPhase::nameOf(state.left()), LeftPhase::nameOf(c.left));
        EXPECT_EQ(LeftPhase::nameOf(state.notes()), LeftPhase::nameOf(c.notes));
        EXPECT_EQ(state.closeRuns(), c.left == Left::Owed);
        EXPECT_EQ(state.startsFromSettings(), c.notes == Notes::Saved);
        // With true it writes in each row; with false only where the settings still lack the
        // notes.
        EXPECT_TRUE(state.writes(true));
        EXPECT_EQ(state.writes(false), c.notes == Notes::Unsaved);
    }
}

TEST(LeftPhaseTest, AClosesLateLandingInEveryPhaseLeavesWhatWasKeptSinceOwed)
{
    // The four lists reach the four pairs of Left and Notes: Owed and Saved, Clear and Saved, Owed
    // and Unsaved, Clear and Unsaved. Even from Clear, the late landing must lead back to Owed.
    const std::vector<E> phases[] = {{}, {E::Landed}, {E::NotTaken}, {E::Landed, E::NotTaken}};
    for (const auto& reach : phases) {
        LeftPhase state;
        for (E e : reach)
            run(state, e);
        const Notes notes = state.notes();
        run(state, E::LandedLate);
        EXPECT_EQ(state.left(), Left::Owed);
        EXPECT_EQ(state.notes(), notes);
    }
}

} // namespace
} // namespace cafe::client::test::leftphase
