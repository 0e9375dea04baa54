#include "admin/lists/tests/SalesTestSupport.h"

namespace cafe::admin::test {
namespace {

using namespace std::chrono_literals;

class RenderProgressTest : public SalesListTest {
protected:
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

TEST_F(RenderProgressTest, ShowsTheFirstStepThenOnlyOnceTheIntervalHasPassedAndTheLastAtTheEnd)
{
    QList<std::pair<double, QString>> shown;
    QObject::connect(&progress, &ProgressWindow::changed, [&] { shown.append({progress.value(), progress.lblRender()}); });
    RenderProgress run(services, 5);
    shown.clear();
    const struct {
        std::chrono::milliseconds before;
        std::vector<int> events;
    } steps[] = {{0ms, {1}}, {49ms, {1}}, {1ms, {1, 3}}, {10ms, {1, 3}}, {0ms, {1, 3}}};
    int row = 0;
    for (const auto& s : steps) {
        ++row;
        clock.advance(s.before);
        EXPECT_TRUE(run.step(row, QStringLiteral("Zeile %1").arg(row)));
        EXPECT_EQ(progressAtEvents, s.events) << "row " << row;
    }
    run.close();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().first, 5);
    EXPECT_EQ(shown.last().second, QStringLiteral("Zeile 5"));
    EXPECT_EQ(progressAtEvents, (std::vector<int>{1, 3})); // the end shows without letting events run
}

TEST_F(RenderProgressTest, AFullRenderCountsToItsLastRowWithOneRefreshWhileTheClockStands)
{
    renderPayments(payments(1000), services, screen);
    EXPECT_EQ(progressAtEvents, std::vector<int>{1});
    EXPECT_EQ(progress.value(), 1000);
    EXPECT_EQ(progress.lblRender(), QStringLiteral("Anzeige: Kunde 1000"));
    EXPECT_EQ(windows.find(QStringLiteral("frmPayments"))->list().cell(999, 0).text, QStringLiteral("1000"));
}

TEST_F(RenderProgressTest, ACancelIsReadAtTheNextRowThoughNoRefreshIsDue)
{
    onEvents = [this] { progress.cmdCancel_Click(); };
    renderPayments(payments(10), services, screen);
    EXPECT_EQ(progressAtEvents, std::vector<int>{1});
    ListModel& grid = windows.find(QStringLiteral("frmPayments"))->list();
    EXPECT_EQ(grid.cell(1, 0).text, QStringLiteral("2")); // written before the cancel was read
    EXPECT_EQ(grid.cell(2, 0).text, QString());
    EXPECT_EQ(progress.value(), 1); // row 2 read the cancel before it became the window's
    EXPECT_FALSE(progress.isBusy());
}

} // namespace
} // namespace cafe::admin::test
