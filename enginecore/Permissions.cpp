/*
 * Answers whether a security level may perform a named action. A table built on first use maps
 * each action name to a set of level bits; allowAction looks the name up, turns the caller's level
 * into its one bit and tests it against that set. A name missing from the table is refused, and
 * the lookup is case-sensitive.
 */
#include "enginecore/Permissions.h"

#include <QHash>

namespace cafe::engine {

namespace {

// Levels as bits; a lower level has more rights and every set includes the lower levels.
enum : unsigned {
    L0 = 1u << 0,
    L2 = 1u << 1,
    L4 = 1u << 2,
    L8 = 1u << 3,
    L16 = 1u << 4,
    EveryLevel = ~0u,
};

// Each set adds one bit to the one before: UpTo4 is 1 + 2 + 4 = 7, so levels 0, 2 and 4 pass,
// while level 8, whose bit is 8, does not.
constexpr unsigned Level0 = L0;
constexpr unsigned UpTo2 = L0 | L2;
constexpr unsigned UpTo4 = UpTo2 | L4;
constexpr unsigned UpTo8 = UpTo4 | L8;
constexpr unsigned UpTo16 = UpTo8 | L16;

const QHash<QString, unsigned>& actionTable()
{
    // Built once, by the first call; other threads wait until it is complete. insert replaces an
    // existing key, so a name put in two lists would keep only the later list's set.
    static const QHash<QString, unsigned> table = [] {
        QHash<QString, unsigned> t;
        for (const char* a : {"ReadLog", "ShowClientConfig", "ReadPhoneNumber", "ShowSpecialOffer"})
            t.insert(QString::fromLatin1(a), EveryLevel);
        for (const char* a : {"LoadReportingPackage", "EmployeeTurnOver", "UserTurnOver", "TotalTurnOverReport"})
            t.insert(QString::fromLatin1(a), Level0);
        for (const char* a :
            {"DeleteLog", "SetClientConfig", "DeletePhoneNumber", "EditPhoneNumber", "CreatePhoneNumber",
                "SetSpecialOffer", "CreateScreenSaverSite", "ReadScreenSaverSite", "EditScreenSaverSite",
                "DeleteScreenSaverSite", "CreateEmployee", "EditEmployee", "ReadEmployee", "DeleteEmployee",
                "CreateEmployeeLog", "EditEmployeeLog", "ReadEmployeeLog", "DeleteEmployeeLog", "SetRate",
                "DeletePaymentForm", "DeleteOrder", "CreateGeneralInformation", "ReadGeneralInformation",
                "EditGeneralInformation", "DeleteGeneralInformation"})
            t.insert(QString::fromLatin1(a), UpTo2);
        for (const char* a : {"CreateUser", "DeleteUser", "CreateAccount", "DeleteAccount", "CreateComputer",
                 "DeleteComputer", "CreateStockItem", "DeleteStockItem", "CreatePaymentForm", "CreatePayment",
                 "DeletePayment", "CreateApplication", "DeleteApplication"})
            t.insert(QString::fromLatin1(a), UpTo4);
        for (const char* a : {"EditUser", "EditAccount", "AssignAccount", "EditComputer", "EditStockItem",
                 "EditPaymentForm", "CreateOrder", "EditOrder", "EditPayment", "EditApplication"})
            t.insert(QString::fromLatin1(a), UpTo8);
        for (const char* a : {"ReadUser", "ReadAccount", "ReadComputer", "ReadStockItem", "ReadPaymentForm",
                 "ReadOrder", "ReadPayment", "ReadApplication"})
            t.insert(QString::fromLatin1(a), UpTo16);
        return t;
    }();
    return table;
}

// Only the exact listed values grant anything; there is no range test.
unsigned levelBit(int level)
{
    // The level is not its own bit: level 0 gives 1, while an unlisted level such as 3 gives 0,
    // which matches no set.
    switch (level) {
    case 0: return L0;
    case 2: return L2;
    case 4: return L4;
    case 8: return L8;
    case 16: return L16;
    default: return 0;
    }
}

} // namespace

bool allowAction(const QString& Action, int SecurityLevel)
{
    const auto it = actionTable().constFind(Action);
    if (it == actionTable().constEnd())
        return false;
    // Passes before the level is looked at, so these actions are open even to an unlisted level,
    // whose bit of 0 would fail the test below.
    if (it.value() == EveryLevel)
        return true;
    return (it.value() & levelBit(SecurityLevel)) != 0;
}

} // namespace cafe::engine
