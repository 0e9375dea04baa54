#pragma once

#include "client/session/LeftPhase.h"

#include <QString>

#include <vector>

namespace cafe {
class WorkstationDataAccess;
}

namespace cafe::client {

// What this computer left open in the cafe database, and its close. A session whose log-out did not reach the
// database, a login whose COMMIT landed after its answer was lost, a session of a client that was killed: each is
// ended by the next close that lands, at the last minute booked in it. The money such a log-out still owed is kept
// in the client's own settings until then, so that a restarted client books it too, each amount once under its key,
// also when the counter ended the session meanwhile.
class LeftSessionClose {
public:
    struct Owed {
        qint32 accountID = 0;
        qint32 computerID = 0;
        // The session's computer-log row, which the money goes onto. 0: a note kept before notes named their row,
        // which names no session and is not booked (keys start anew with each login, so the account's newest row
        // may be a later session's).
        qint32 sessionRow = 0;
        int key = 0;
        double amount = 0;

        bool operator==(const Owed&) const = default;
    };

    // A client that starts owes a close: the one before it may have left a session open.
    LeftSessionClose();

    // Something may be left open: the next close() runs the engines' close.
    void owe();
    // A log-out that did not land, with what it still books (an amount of 0 books nothing): kept until a close lands.
    void keep(const std::vector<Owed>& owed);
    // A log-out about to be tried, noted before its first try: a client killed while it waits on the server leaves
    // it on record for the next start. It is the log-out's own until it lands (gone()) or fails (keep()); the close
    // of what is left books it only when this client did not see its end.
    void keepOnItsWay(const std::vector<Owed>& owed);
    // The log-out noted on its way landed: its note goes.
    void gone(const std::vector<Owed>& owed);
    // Something is left to close in the database.
    bool owed() const { return m_phase.closeRuns(); }
    // The settings did not take the notes as they stand yet: the next close writes them again. A note left there
    // meanwhile books nothing twice, since each books only on its own session's row under its key.
    bool unsaved() const { return m_phase.notes() == LeftPhase::Notes::Unsaved; }
    const LeftPhase& phase() const { return m_phase; }
    // A customer's session whose log-out did not land, in this run or one before (not one still on its way).
    bool kept() const { return !toBook().empty(); }

    // Books what is owed and ends what the computer left open; false, with everything kept, when the database did
    // not take it or the settings did not take the notes that remain. Nothing is done when nothing is owed.
    bool close(const QString& databaseName, const QString& computerName);
    // The same through the given engine; a failure is raised and everything stays kept. Notes the settings did not
    // take are kept in memory as they should stand there and written again by the next close; that failure is
    // raised too.
    void land(WorkstationDataAccess& engine, const QString& databaseName, const QString& computerName);

    // The close in its parts, for one whose engine calls run on another thread: what it books (taken on the
    // owner's thread), the calls (anywhere; a failure is raised), and what follows once they landed (owner's
    // thread again; a note kept meanwhile stays).
    std::vector<Owed> toBook() const;
    static void book(WorkstationDataAccess& engine, const QString& databaseName, const QString& computerName,
        std::vector<Owed> owed);
    void booked(const std::vector<Owed>& owed);

private:
    static std::vector<Owed> stored();
    static bool store(const std::vector<Owed>& owed);

    // Writes the notes; false, the notes Unsaved, when the settings did not take them.
    bool save();

    std::vector<Owed> m_list; // as the settings should hold them
    std::vector<Owed> m_onItsWay; // of m_list: the notes of log-outs this client still tries
    LeftPhase m_phase;
};

} // namespace cafe::client
