#pragma once

#include "CounterMainSupport.h"
#include "OperationsSupport.h"
#include "RecordingEngine.h"

#include "admin/core/ProgressWindow.h"
#include "admin/core/modOperations.h"
#include "engine/Registration.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RecordingTicketPrinter.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace cafe::admin::test {

// The counter's operations over the recording engine with the engine's real table of rights; every dialog
// and filler records.
class OperationsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        KolmDataEngine::registerClasses();
        RecordingEngine::install();
    }

    std::vector<RecordedCall> callsOf(const QString& method) const
    {
        std::vector<RecordedCall> found;
        for (const auto& c : RecordingEngine::script().calls)
            if (c.method == method)
                found.push_back(c);
        return found;
    }

    cafe::test::LocaleGuard locale{"de_DE"};
    CounterState state;
    cafe::test::ManualClock clock;
    AnsweringPrompter prompter;
    modDataAccess data{prompter};
    RecordingPanels panels;
    ProgressWindow progress{clock, panels};
    RecordingDialogs dialogs;
    FakeFillers fillers;
    cafe::test::RecordingTicketPrinter printer;
    // What the operations' pending events run (a batch's pass).
    std::function<void()> processEvents;
    // Every step of a batch shows unless a test sets a refresh interval.
    OperationServices services{prompter, data, dialogs, fillers, progress, panels, printer,
        [this] {
            if (processEvents)
                processEvents();
        },
        {}, std::chrono::milliseconds(0), [this] { return clock.elapsedMs(); }};
    modOperations operations{services};
};

} // namespace cafe::admin::test
