/*
 * Checks which actions a numeric right level may perform, as clsSecurity::allowAction answers. One
 * parameterized test runs a table of action, level and expected answer, each row against a fresh
 * security object. A second test walks a hand-kept list of action names at level 0, the widest
 * level. Among the listed levels a smaller number grants more.
 */
#include "engine/clsSecurity.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct Case {
    const char* action;
    int level;
    bool allowed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// otherwise a failing row is printed as raw bytes instead of as "(EditUser, 16) -> refused".
void PrintTo(const Case& c, std::ostream* os)
{
    *os << '(' << c.action << ", " << c.level << ") -> " << (c.allowed ? "allowed" : "refused");
}

class AllowAction : public ::testing::TestWithParam<Case> {};

TEST_P(AllowAction, AnswersByTheTable)
{
    cafe::KolmDataEngine::clsSecurity security;
    EXPECT_EQ(security.allowAction(QString::fromUtf8(GetParam().action), GetParam().level), GetParam().allowed);
}

// Rows at one level come in pairs around a boundary: 8 still grants EditUser but no longer
// CreateUser, which needs 4. Levels are matched as exact values, not as a threshold: ReadUser
// passes at 16 yet fails at 3.
INSTANTIATE_TEST_SUITE_P(Rights, AllowAction,
    ::testing::Values(
        // open to every level, however large or odd
        Case{"ReadLog", 32, true}, Case{"ShowSpecialOffer", 999, true}, Case{"ShowClientConfig", -1, true},
        Case{"ReadPhoneNumber", INT_MAX, true},
        // names are exact
        Case{"readlog", 0, false}, Case{"READUSER", 0, false}, Case{" ReadUser", 0, false},
        // each step of the nested level sets
        Case{"ReadUser", 16, true}, Case{"EditUser", 16, false},
        Case{"EditUser", 8, true}, Case{"CreateUser", 8, false},
        Case{"CreateUser", 4, true}, Case{"SetRate", 4, false},
        Case{"SetRate", 2, true}, Case{"UserTurnOver", 2, false},
        Case{"UserTurnOver", 0, true},
        // levels outside the listed values grant only the open actions
        Case{"ReadUser", 3, false}, Case{"ReadUser", -1, false}, Case{"ReadUser", 32, false},
        Case{"ReadUser", 1, false}, Case{"SetRate", 1, false},
        // unknown and empty names
        Case{"", 0, false}, Case{"DropDatabase", 0, false}));

// Every action the engine's guarded operations ask is in the table at level 0.
TEST(AllowAction, KnowsEveryActionTheEngineAsks)
{
    cafe::KolmDataEngine::clsSecurity security;
    // An action newly guarded in the engine has to be added here by hand. The loop goes on after a
    // failure, and the streamed name tells which action was refused.
    for (const char* action :
        {"ReadLog", "DeleteLog", "ShowClientConfig", "SetClientConfig", "ReadPhoneNumber", "DeletePhoneNumber",
            "EditPhoneNumber", "CreatePhoneNumber", "ShowSpecialOffer", "SetSpecialOffer", "CreateScreenSaverSite",
            "ReadScreenSaverSite", "EditScreenSaverSite", "DeleteScreenSaverSite", "LoadReportingPackage",
            "EmployeeTurnOver", "UserTurnOver", "TotalTurnOverReport", "CreateEmployee", "EditEmployee",
            "ReadEmployee", "DeleteEmployee", "CreateEmployeeLog", "EditEmployeeLog", "ReadEmployeeLog",
            "DeleteEmployeeLog", "CreateUser", "ReadUser", "EditUser", "DeleteUser", "SetRate", "CreateAccount",
            "ReadAccount", "EditAccount", "AssignAccount", "DeleteAccount", "CreateComputer", "ReadComputer",
            "EditComputer", "DeleteComputer", "CreateStockItem", "ReadStockItem", "EditStockItem",
            "DeleteStockItem", "CreatePaymentForm", "ReadPaymentForm", "EditPaymentForm", "DeletePaymentForm",
            "CreateOrder", "ReadOrder", "EditOrder", "DeleteOrder", "CreatePayment", "ReadPayment", "EditPayment",
            "DeletePayment", "CreateApplication", "ReadApplication", "EditApplication", "DeleteApplication",
            "CreateGeneralInformation", "ReadGeneralInformation", "EditGeneralInformation",
            "DeleteGeneralInformation"}) {
        EXPECT_TRUE(security.allowAction(QString::fromLatin1(action), 0)) << action;
    }
}

} // namespace
