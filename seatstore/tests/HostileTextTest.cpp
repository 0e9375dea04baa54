// Text the server engine refuses, as the main engine does.

#include "seatstore/tests/SeatFixture.h"
#include "testsupport/RaisedError.h"

#include "common/RecordString.h"
#include "enginecore/SessionSupport.h"

namespace cafe::test {
namespace {

// Sends a record separator and a NUL character through the login and the call log. The login
// raises the refusal to its caller, while the call log raises nothing, reports it on stderr and
// stores no row.
class SeatHostileTextTest : public SeatStoreTest {};
CAFE_SEATSTORE_TEST_SUITE(SeatHostileTextTest);

TEST_P(SeatHostileTextTest, SeparatorAndNulAreRefusedWithFiveAndTheCallLogLineStaysWhole)
{
    addComputer(QStringLiteral("PC1"));
    setRate(0.02, 0.05, 0.03);
    addAccount(QStringLiteral("anna"), QStringLiteral("Geheim"), 1.0);
    const QString sep = RecordString::separator();
    EXPECT_EQ(raisedBy([&] { seat().UserLogin(locator(), "anna" + sep + "1", "Geheim", "PC1"); }),
        engine::session::ERR_INVALID_ARGUMENT);
    // Name, password, computer and rate would otherwise allow a login, so the added character
    // alone causes the refusal.
    EXPECT_EQ(raisedBy([&] { seat().UserLogin(locator(), QStringLiteral("anna") + QChar(0), "Geheim", "PC1"); }),
        engine::session::ERR_INVALID_ARGUMENT);

    // Each pass captures stderr around one call. Finding "tail, cost" shows that the text behind
    // the bad character was printed too: a line cut at the NUL would end after "anna".
    for (const QString& bad : {QString(sep), QString(QChar(0))}) {
        ::testing::internal::CaptureStderr();
        seat().WriteIpCallLog(locator(), "PC1", "10.0.0.1", "anna" + bad + "tail", "L", "F", "1", "0049",
            "02.03.2026 17:00:00", "02.03.2026 17:01:00", 60, 0, 0.01, 0.6, 0.6, 0.005, 0.3);
        const std::string line = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(line.find("tail, cost"), std::string::npos) << line;
        EXPECT_NE(line.find("error 5:"), std::string::npos) << line;
    }
    // With no row from the refused calls, the query below can only read the row written next.
    EXPECT_EQ(count(QStringLiteral("Tbl_IpCallLog")), 0);
    // Backslash and quotes are ordinary text there.
    seat().WriteIpCallLog(locator(), "PC1", "10.0.0.1", "C:\\anna's", "L", "F", "1", "0049", "02.03.2026 17:00:00",
        "02.03.2026 17:01:00", 60, 0, 0.01, 0.6, 0.6, 0.005, 0.3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT UserName FROM Tbl_IpCallLog")).toString(), QStringLiteral("C:\\anna's"));
}

} // namespace
} // namespace cafe::test
