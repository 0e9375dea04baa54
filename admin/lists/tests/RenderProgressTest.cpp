/*
 * Checks when a running render refreshes its progress window, reads a cancel and looks at the
 * clock. A test moves the manual clock by hand and calls step() directly or through
 * renderPayments(). The fixture's event hook notes the progress value at each refresh, so
 * progressAtEvents lists the rows at which events ran.
 */
#include "admin/lists/tests/SalesTestSupport.h"

namespace cafe::admin::test {
namespace {

using namespace std::chrono_literals;

class RenderProgressTest : public SalesListTest {
protected:
    // The base constructor sets 0 ms, so that each step refreshes; this one runs after it and puts
    // a real interval in its place.
    RenderProgressTest() { services.refreshEvery = 50ms; }

    static QStringList payments(int count)
    {
        QStringList rows;
        for (int i = 1; i <= count; ++i)
            rows << record({QString::number(i), QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("Kasse Anna"),
                QStringLiteral("Kunde %1").arg(i), QStringLiteral("1"), QStringLiteral("Bar"),
                QStringLiteral("13.05.2004 09:00:00"), QStringLiteral("1")});
        return rows;
    }
};

TEST_F(RenderProgressTest, StepsAtTheFirstRowThenByTimeAndShowsTheWindowOnceTheIntervalHasPassed)
{
    QList<std::pair<double, QString>> shown;
    QObject::connect(&progress, &ProgressWindow::changed, [&] { shown.append({progress.value(), progress.lblRender()}); });
    RenderProgress run(services, 5, RenderProgress::Shows::WhenSlow);
    // Drops what building the run signalled, so that shown holds the changes made from the first
    // step on.
    shown.clear();
    // The clock's advance before the row, the rows at which events ran so far, and whether the
    // window is up. After 49 ms one is still lacking, the next 1 ms completes the 50, and row 3
    // refreshes. The 10 ms after that are too few for another.
    const struct {
        std::chrono::milliseconds before;
        std::vector<int> events;
        bool visible;
    } steps[] = {{0ms, {1}, false}, {49ms, {1}, false}, {1ms, {1, 3}, true}, {10ms, {1, 3}, true}, {0ms, {1, 3}, true}};
    int row = 0;
    for (const auto& s : steps) {
        ++row;
        clock.advance(s.before);
        EXPECT_TRUE(run.step(row, QStringLiteral("Zeile %1").arg(row)));
        EXPECT_EQ(progressAtEvents, s.events) << "row " << row;
        EXPECT_EQ(progress.isVisible(), s.visible) << "row " << row;
    }
    run.close();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().first, 5);
    EXPECT_EQ(shown.last().second, QStringLiteral("Zeile 5"));
    EXPECT_EQ(progressAtEvents, (std::vector<int>{1, 3})); // the end shows without letting events run
    EXPECT_FALSE(progress.isVisible());
}

TEST_F(RenderProgressTest, ARenderQuickerThanTheIntervalShowsNoWindowAndEndsAtItsLastRow)
{
    bool everShown = false;
    QObject::connect(&progress, &ProgressWindow::visibilityChanged, [&](bool visible) { everShown |= visible; });
    // The clock stands still, so after row 1 no interval passes over the 1000 rows.
    renderPayments(payments(1000), services, screen);
    EXPECT_EQ(progressAtEvents, std::vector<int>{1});
    EXPECT_FALSE(everShown);
    EXPECT_EQ(progress.value(), 1000);
    EXPECT_EQ(progress.lblRender(), QStringLiteral("Anzeige: Kunde 1000"));
    EXPECT_EQ(windows.find(QStringLiteral("frmPayments"))->list().cell(999, 0).text, QStringLiteral("1000"));
    EXPECT_FALSE(progress.isBusy());
}

TEST_F(RenderProgressTest, ACancelIsReadAtTheNextRowThoughNoRefreshIsDue)
{
    // Runs inside the first refresh, at row 1. Row 2 is written, its step sees the cancel, and row
    // 3 stays empty.
    onEvents = [this] { progress.cmdCancel_Click(); };
    renderPayments(payments(10), services, screen);
    EXPECT_EQ(progressAtEvents, std::vector<int>{1});
    ListModel& grid = windows.find(QStringLiteral("frmPayments"))->list();
    EXPECT_EQ(grid.cell(1, 0).text, QStringLiteral("2")); // written before the cancel was read
    EXPECT_EQ(grid.cell(2, 0).text, QString());
    EXPECT_EQ(progress.value(), 1); // row 2 read the cancel before it became the window's
    EXPECT_FALSE(progress.isBusy());
}

TEST_F(RenderProgressTest, RowsQuickerThanTheClockLookAtItSeldomAndShowAtMostAStrideLate)
{
    int looks = 0;
    // Put in before the run is built, so that its looks at the clock count from the start.
    services.elapsedMs = [&] {
        ++looks;
        return clock.elapsedMs();
    };
    RenderProgress run(services, 200000);
    int row = 0;
    while (row < 100000)
        ASSERT_TRUE(run.step(++row));
    EXPECT_EQ(progressAtEvents, std::vector<int>{1});
    EXPECT_LT(looks, 100000 / 32);

    clock.advance(50ms);
    const int passed = row;
    // The limit of 1000 rows ends the loop should no refresh come.
    while (progressAtEvents.size() < 2 && row < passed + 1000)
        run.step(++row);
    EXPECT_LE(row - passed, ProgressPace::mostSkipped + 1);

    // Rows of a millisecond each: the looks come at every row again, and a row shows each 50 ms.
    for (int i = 0; i < 300; ++i) {
        clock.advance(1ms);
        run.step(++row);
    }
    ASSERT_GE(progressAtEvents.size(), 3u);
    EXPECT_EQ(progressAtEvents.back() - progressAtEvents[progressAtEvents.size() - 2], 50);
    EXPECT_LT(row - progressAtEvents.back(), 50);
}

} // namespace
} // namespace cafe::admin::test
