#include "client/session/tests/ServerOutage.h"

namespace cafe::client::test {
namespace {

class PausedLogoutTest : public ServerOutageTest {};
INSTANTIATE_TEST_SUITE_P(Server, PausedLogoutTest, ::testing::Values(Database::Backend::PostgreSQL),
    cafe::test::backendName);

// Every process of the server stopped across a log-out.
TEST_P(PausedLogoutTest, NobodyIsStrandedAndEveryMinuteIsBookedOnce)
{
    runAll(ServerStop::Paused, true);
}

} // namespace
} // namespace cafe::client::test
