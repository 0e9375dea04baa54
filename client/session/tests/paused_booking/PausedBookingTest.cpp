#include "client/session/tests/ServerOutage.h"

namespace cafe::client::test {
namespace {

class PausedBookingTest : public ServerOutageTest {};
INSTANTIATE_TEST_SUITE_P(Server, PausedBookingTest, ::testing::Values(Database::Backend::PostgreSQL),
    cafe::test::backendName);

// Every process of the server stopped across a minute's booking.
TEST_P(PausedBookingTest, NobodyIsStrandedAndEveryMinuteIsBookedOnce)
{
    runAll(ServerStop::Paused, false);
}

} // namespace
} // namespace cafe::client::test
