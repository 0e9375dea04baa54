#include "client/session/tests/ServerOutage.h"

namespace cafe::client::test {
namespace {

class StoppedServerTest : public ServerOutageTest {};
INSTANTIATE_TEST_SUITE_P(Server, StoppedServerTest, ::testing::Values(Database::Backend::PostgreSQL),
    cafe::test::backendName);

// The server stopped at once, as by a crash, and started again, across a minute's booking or a log-out.
TEST_P(StoppedServerTest, AcrossABookingNobodyIsStrandedAndEveryMinuteIsBookedOnce)
{
    runAll(ServerStop::Crashed, false);
}

TEST_P(StoppedServerTest, AcrossALogOutNobodyIsStrandedAndEveryMinuteIsBookedOnce)
{
    runAll(ServerStop::Crashed, true);
}

} // namespace
} // namespace cafe::client::test
