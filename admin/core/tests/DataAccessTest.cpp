/*
 * Checks how modDataAccess turns its calls into engine calls, and how results and failures come
 * back to the caller. The fixture registers a recording engine and a security object that allows
 * every action, fills ModGlobal with values no wrapper should pick up, and builds modDataAccess on
 * a scripted prompter. Two tests walk the table from rows(), once with a working engine and once
 * with a failing one; the others follow single wrappers whose results, second calls or failure
 * modes do not fit a table row. The engine's script is shared static state, so it is reset between
 * scenarios, and answers are queued before a call that is expected to show a box.
 */
#include "admin/core/KeyedWrite.h"
#include "common/SettingsStore.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "testsupport/ScriptedPrompter.h"
#include "admin/core/tests/RecordingEngine.h"
#include "platform/EngineError.h"
#include "platform/ObjectFactory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace cafe::admin {
namespace {

using test::RecordingEngine;

// How a wrapper lets an engine failure out. Reports shows the engine's own text in a critical box,
// FixedText shows modDataAccess::unknownErrorText() in the same kind of box, and PassesOn shows
// nothing and lets the EngineError reach the caller. The first two end the error at the box, so
// their callers see a normal return.
enum class Style { Reports, FixedText, PassesOn };

// One wrapper call and what the engine must see of it. The members after style have defaults, so a
// row that needs only tellsOrders still has to write hourglass in front of it, as in {...,
// Style::Reports, false, true}.
struct Row {
    const char* wrapper;
    // Captures the fixture and not the modDataAccess object, so it goes on working after renew()
    // has replaced data.
    std::function<void()> invoke;
    // The engine's own spelling, compared exactly: GetComputers and ClearLog begin with a capital.
    // It is also the key under which the failing test plants its error.
    const char* method;
    // Compared as a whole with the recorded list, so number, order and values must all agree.
    QVariantList args;
    Style style;
    // True where the wrapper takes the hourglass callback, which must then be switched on once and
    // off once, also when the read fails.
    bool hourglass = false;
    bool tellsOrders = false; // the orders' notice, whether the write went through or not
};

// SetUp stores this path in ModGlobal, and each row expects it back as the first or the second
// argument.
const QString P = QStringLiteral("/srv/cafe/Cafe.db");

// The searches ask the table of rights first; here every action is allowed, so the table shows only the reads.
class AllowEverything final : public SecurityInterface {
public:
    bool allowAction(const QString&, int) override { return true; }
};
// Marks the place of the recordset in the expected arguments, so a row can be compared without
// regard to what the table holds.
const QVariant RS = QStringLiteral("rs");
// The picked rows for the batch wrappers. Where a wrapper takes them by pointer, the pointer
// chooses the engine method: dbDeleteUsers(11, &IDS, false) must call deleteUserBatchAs with 5 and
// 6 and leave out the 11, while a null pointer gives deleteUserAs with 11.
const QVariantList IDS = {QVariant(5), QVariant(6)};
// The employee 22 takes order 17 of customer 11, or a payment onto account 12.
const modDataAccess::PaidBy ORDER_PAID{22, 17, 11, 0};
// The places are employee, order, customer and account. The engine takes them in another order:
// the account payment expects 12 and then 22, the order payment 17, 11 and then 22.
const modDataAccess::PaidBy ACCOUNT_PAID{22, 0, 0, 12};

// Holds the objects one test works with, and sets and resets the state they share with the rest of
// the process: the settings folder, the registered engine classes and ModGlobal.
class DataAccessTest : public ::testing::Test {
protected:
    // Runs before each test, so a test may change the globals, the script or the registered engine
    // without preparing them for the next one.
    void SetUp() override
    {
        // The work time's open entry is kept in the counter's settings: this test's own.
        SettingsStore::setRootFolder(m_settings.path());
        // Puts the recorder where modDataAccess gets its engine from. The tests never hold the
        // engine object themselves; they reach what it recorded through RecordingEngine::script().
        RecordingEngine::install();
        ObjectFactory::registerClass(QStringLiteral("KolmDataEngine.clsSecurity"),
            [] { return std::make_unique<AllowEverything>(); });
        renew();
        // Has to come before the setters below: it drops what an earlier test left, and after them
        // it would drop the path and the level too.
        ModGlobal::clear();
        ModGlobal::setDataBasePath(P);
        // Occurs in no expected argument list, so a wrapper that passed the server name along
        // would fail its row.
        ModGlobal::setServerName(QStringLiteral("elsewhere"));
        // The 4 in the rows. Reads and log-outs take it after the path, the other writes before
        // it, and swapping the two is just the kind of slip the table catches.
        ModGlobal::setLoggedInSecurityLevel(4);
        // The picked rows and the employee at the counter are arguments: what the program has picked is none of
        // them, so a wrapper that read it would call with these instead.
        ModGlobal::setLoggedInEmployeeID(98);
        // Differs from the dates the tests pass, so a wrapper that took the login time in place of
        // its argument would show.
        ModGlobal::setLoginTime(QStringLiteral("01.01.2000 00:00:00"));
        // No row expects a 99. If dbDeleteUsers took its user from here, deleteUserAs would get 99
        // where the row says 11.
        ModGlobal::setCurrentUserID(99);
        ModGlobal::setCurrentAccountID(99);
        ModGlobal::setCurrentEmployeeID(99);
        ModGlobal::setCurrentComputerID(99);
        ModGlobal::setCurrentStockID(99);
        ModGlobal::setCurrentPaymentFormID(99);
        ModGlobal::setCurrentOrderID(99);
        ModGlobal::setCurrentOrderDetailID(99);
        ModGlobal::setCurrentApplicationID(99);
        ModGlobal::setCurrentScreenSaverSiteID(99);
        ModGlobal::setCurrentPhoneNumberID(99);
    }
    // The settings must stop pointing into m_settings, because that folder is deleted together
    // with the fixture.
    void TearDown() override
    {
        ModGlobal::clear();
        SettingsStore::setRootFolder(QString());
    }

    // Builds the table that both table tests walk. Different kinds of record get different ids,
    // such as 11 for a customer, 12 for an account, 14 for a computer and 17 for an order, so that
    // a mix-up of two ids changes the arguments. A new wrapper needs a row here to be covered by
    // both tests.
    std::vector<Row> rows()
    {
        // Static because the lambdas use these variables after rows() has returned; ordinary
        // locals would be gone by then. They keep what a wrapper wrote into them, also from one
        // test to the next within a process.
        static ResultTable rs;
        static QString a, b, queue;
        // Rows that share an engine method differ in their arguments alone: the getAccounts rows
        // in the number and the flag after the recordset, the two ClearLog rows in their last
        // number, 2 for calls and 0 for computers. In the dbProcessOrder row the final 1 and 2
        // match the lengths of the two lists passed, one pair and two numbers. The expected copies
        // of a and b are taken while the table is built, before its wrappers run.
        return {
            // no level: the path first
            {"dbComparePassWord", [this] { data->dbComparePassWord("Anna.Berg", "pw"); }, "comparePassWord", {P, "Anna.Berg", "pw"}, Style::PassesOn},
            {"dbGetEmployeeID", [this] { data->dbGetEmployeeID("Anna.Berg", "pw"); }, "getEmployeeID", {P, "Anna.Berg", "pw"}, Style::PassesOn},
            {"dbGetSecurityLevel", [this] { data->dbGetSecurityLevel(7); }, "getSecurityLevel", {P, 7}, Style::PassesOn},
            {"dbGetCafeNetworkInfo", [this] { data->dbGetCafeNetworkInfo(a, b); }, "getCafeNetworkInfo", {P, a, b}, Style::PassesOn},
            {"dbSetEmployeeLogDateStart", [this] { data->dbSetEmployeeLogDateStart(22, "S"); }, "setEmployeeLogDateStart", {P, 22, "S"}, Style::PassesOn},
            {"dbSetEmployeeLogDateEnd", [this] { data->dbSetEmployeeLogDateEnd(22, "14.03.2026 12:00:00", "E"); }, "setEmployeeLogDateEnd", {P, 22, "14.03.2026 12:00:00", "E"}, Style::PassesOn},
            {"dbGetMinRate", [this] { data->dbGetMinRate(); }, "getMinRate", {P}, Style::FixedText},
            {"dbGetMaxRate", [this] { data->dbGetMaxRate(); }, "getMaxRate", {P}, Style::FixedText},
            {"dbGetCurrentRate", [this] { data->dbGetCurrentRate(); }, "getCurrentRate", {P}, Style::FixedText},
            {"dbGetTouristMinimumAmount", [this] { data->dbGetTouristMinimumAmount(); }, "getTouristMinimumAmount", {P}, Style::FixedText},
            {"dbGetDynamicMode", [this] { data->dbGetDynamicMode(); }, "getDynamicMode", {P}, Style::FixedText},
            {"dbGetWaitForRecalc", [this] { data->dbGetWaitForRecalc(); }, "getWaitForRecalc", {P}, Style::FixedText},
            {"dbCountUsersLoggedIn", [this] { data->dbCountUsersLoggedIn(); }, "countUsersLoggedIn", {P}, Style::Reports},
            {"dbSearchUsers", [this] { data->dbSearchUsers("Berg", "Anna"); }, "getUserByFirstAndLastName", {P, "Berg", "Anna"}, Style::Reports},
            {"dbSearchEmployees", [this] { data->dbSearchEmployees("Berg", "Anna"); }, "getEmployeesByFirstAndLastName", {P, "Berg", "Anna"}, Style::Reports},
            {"dbSearchComputers", [this] { data->dbSearchComputers("PC1"); }, "getComputersByComputerName", {P, "PC1"}, Style::Reports},
            {"dbSearchPhoneNumbers", [this] { data->dbSearchPhoneNumbers("0049", "DE"); }, "searchPhoneInfo", {P, "0049", "DE"}, Style::Reports},
            {"dbSearchAccounts", [this] { data->dbSearchAccounts("x.y"); }, "getAccountByUserName", {P, "x.y"}, Style::Reports},
            // level second, into a recordset
            {"checkOpenOrders", [this] { data->checkOpenOrders(queue); }, "getOpenOrders", {P, 4, RS}, Style::Reports},
            {"dbGetOpenOrders", [this] { data->dbGetOpenOrders(rs); }, "getOpenOrders", {P, 4, RS}, Style::FixedText},
            {"dbGetAllOrders", [this] { data->dbGetAllOrders(rs); }, "getAllOrders", {P, 4, RS}, Style::FixedText},
            {"dbGetNotPayedOrders", [this] { data->dbGetNotPayedOrders(rs, 11); }, "getNotPayedOrders", {P, 4, 11, RS}, Style::FixedText},
            {"dbGetAllAccounts", [this] { data->dbGetAllAccounts(rs, glass()); }, "getAccounts", {P, 4, RS, 0, false}, Style::Reports, true},
            {"dbGetFreeAccounts", [this] { data->dbGetFreeAccounts(rs, glass()); }, "getAccounts", {P, 4, RS, 1, false}, Style::PassesOn, true},
            {"dbGetLoggedInAccounts", [this] { data->dbGetLoggedInAccounts(rs, glass()); }, "getAccounts", {P, 4, RS, 3, true}, Style::Reports, true},
            {"dbGetExpiredGuestAccounts", [this] { data->dbGetExpiredGuestAccounts(rs, glass()); }, "getAccounts", {P, 4, RS, 4, false}, Style::PassesOn, true},
            {"dbGetExpiredCustomerAccounts", [this] { data->dbGetExpiredCustomerAccounts(rs, glass()); }, "getAccounts", {P, 4, RS, 5, false}, Style::PassesOn, true},
            {"dbGetCustomerAccounts", [this] { data->dbGetCustomerAccounts(rs, glass()); }, "getAccounts", {P, 4, RS, 6, false}, Style::PassesOn, true},
            {"dbGetBalanceAccounts", [this] { data->dbGetBalanceAccounts(rs, glass()); }, "getAccounts", {P, 4, RS, 7, false}, Style::PassesOn, true},
            {"dbGetIpCallLog", [this] { data->dbGetIpCallLog(rs, glass()); }, "getIPCallLog", {P, 4, RS}, Style::Reports, true},
            {"dbGetComputerLog", [this] { data->dbGetComputerLog(rs, glass()); }, "getComputerLog", {P, 4, RS}, Style::Reports, true},
            {"dbGetUsers", [this] { data->dbGetUsers(rs); }, "getUsers", {P, 4, RS}, Style::Reports},
            {"dbGetBalanceUsers", [this] { data->dbGetBalanceUsers(rs); }, "getBalanceUsers", {P, 4, RS}, Style::Reports},
            {"dbGetUsersWithNoAccount", [this] { data->dbGetUsersWithNoAccount(rs); }, "getUsersWithNoAccount", {P, 4, RS}, Style::Reports},
            // level second, record strings
            {"dbGetUserByID", [this] { data->dbGetUserByID(11); }, "getUserByID", {P, 4, 11}, Style::PassesOn},
            {"dbGetFoundUser", [this] { data->dbGetFoundUser(11); }, "getUserByID", {P, 4, 11}, Style::Reports},
            {"dbGetEmployeeByID", [this] { data->dbGetEmployeeByID(13); }, "getEmployeeByID", {P, 4, 13}, Style::PassesOn},
            {"dbGetAccountByID", [this] { data->dbGetAccountByID(12); }, "getAccountByID", {P, 4, 12}, Style::PassesOn},
            {"dbGetTouristAccountByID", [this] { data->dbGetTouristAccountByID(12); }, "getTouristAccountByID", {P, 4, 12}, Style::PassesOn},
            {"dbGetApplication", [this] { data->dbGetApplication(19, 14); }, "getApplication", {P, 4, 19, 14}, Style::PassesOn},
            {"dbGetComputerByID", [this] { data->dbGetComputerByID(14); }, "getComputerByID", {P, 4, 14}, Style::PassesOn},
            {"dbGetPhoneNumberByID", [this] { data->dbGetPhoneNumberByID(21); }, "getPhoneNumberByID", {P, 4, 21}, Style::PassesOn},
            {"dbGetScreenSaverSiteByID", [this] { data->dbGetScreenSaverSiteByID(20); }, "getScreenSaverSiteByID", {P, 4, 20}, Style::PassesOn},
            {"dbGetStockByID", [this] { data->dbGetStockByID(15); }, "getStockByID", {P, 4, 15}, Style::PassesOn},
            {"dbGetPaymentFormByID", [this] { data->dbGetPaymentFormByID(16); }, "getPaymentFormByID", {P, 4, 16}, Style::PassesOn},
            {"dbGetOrderDetailByOrderID", [this] { OrderOpenings openings; data->dbGetOrderDetailByOrderID(17, openings); }, "getOrderDetailByOrderID", {P, 4, 17}, Style::PassesOn},
            {"dbGetEmployeeLog", [this] { data->dbGetEmployeeLog(13); }, "getEmployeeLog", {P, 4, 13}, Style::PassesOn},
            {"dbGetEmployees", [this] { data->dbGetEmployees(); }, "getEmployees", {P, 4}, Style::PassesOn},
            {"dbGetCafeInformation", [this] { data->dbGetCafeInformation(); }, "getCafeInformation", {P, 4}, Style::Reports},
            {"dbGetReportingPackages", [this] { data->dbGetReportingPackages(); }, "getReportingPackages", {P, 4}, Style::PassesOn},
            {"dbGetComputers", [this] { data->dbGetComputers(); }, "GetComputers", {P, 4}, Style::PassesOn},
            {"dbGetPhoneNumbers", [this] { data->dbGetPhoneNumbers(); }, "getPhoneNumbers", {P, 4}, Style::PassesOn},
            {"dbGetScreenSaverSites", [this] { data->dbGetScreenSaverSites(); }, "getScreenSaverSites", {P, 4}, Style::PassesOn},
            {"dbGetApplications", [this] { data->dbGetApplications(14); }, "getApplications", {P, 4, 14}, Style::PassesOn},
            {"dbGetSpecialOffer", [this] { data->dbGetSpecialOffer(); }, "getSpecialOffer", {P, 4}, Style::PassesOn},
            {"dbGetClientConfig", [this] { data->dbGetClientConfig(); }, "getClientConfig", {P, 4}, Style::PassesOn},
            {"dbGetPaymentsForUser", [this] { data->dbGetPaymentsForUser(11); }, "getPaymentsForUser", {P, 4, 11}, Style::PassesOn},
            {"dbGetPaymentsForEmployee", [this] { data->dbGetPaymentsForEmployee(13); }, "getPaymentsForEmployee", {P, 4, 13}, Style::PassesOn},
            {"dbGetLastAccountPayments", [this] { data->dbGetLastAccountPayments(50); }, "getLastAccountPayments", {P, 4, 50}, Style::PassesOn},
            {"dbGetLastOrderPayments", [this] { data->dbGetLastOrderPayments(9); }, "getLastOrderPayments", {P, 4, 9}, Style::PassesOn},
            {"dbGetStocks", [this] { data->dbGetStocks(); }, "getStocks", {P, 4}, Style::PassesOn},
            {"dbGetProgressiveRate", [this] { data->dbGetProgressiveRate(); }, "getProgressiveRate", {P, 4}, Style::PassesOn},
            {"dbGetPaymentForms", [this] { data->dbGetPaymentForms(); }, "getPaymentForms", {P, 4}, Style::PassesOn},
            // log-outs, level second
            {"dbUpdateUserLogout", [this] { data->dbUpdateUserLogout(11); }, "updateUserLogOut", {P, 4, 11}, Style::Reports},
            {"dbLogoutAccounts current", [this] { data->dbLogoutAccounts(12); }, "updateAccountLogOut", {P, 4, 12}, Style::Reports},
            {"dbLogoutAccounts batch", [this] { data->dbLogoutAccounts(12, &IDS); }, "updateAccountLogOutBatch", {P, 4, IDS}, Style::Reports},
            // writes, level first
            {"dbDeleteUsers current", [this] { data->dbDeleteUsers(11, nullptr, true); }, "deleteUserAs", {4, P, 11, true}, Style::PassesOn},
            {"dbDeleteUsers batch", [this] { data->dbDeleteUsers(11, &IDS, false); }, "deleteUserBatchAs", {4, P, IDS, false}, Style::PassesOn},
            {"dbDeleteAccounts current", [this] { data->dbDeleteAccounts(12, true, nullptr); }, "deleteAccountAs", {4, P, 12, true}, Style::PassesOn},
            {"dbDeleteAccounts batch", [this] { data->dbDeleteAccounts(12, false, &IDS); }, "deleteAccountBatchAs", {4, P, IDS, false}, Style::PassesOn},
            {"dbDeleteLogEntries calls", [this] { data->dbDeleteLogEntries(IDS, "AnrufProtokoll"); }, "deleteIpCallLogBatchAs", {4, P, IDS}, Style::PassesOn},
            {"dbDeleteLogEntries computers", [this] { data->dbDeleteLogEntries(IDS, "ComputerProtokoll"); }, "deleteComputerLogBatchAs", {4, P, IDS}, Style::PassesOn},
            {"dbClearLog calls", [this] { data->dbClearLog("AnrufProtokoll"); }, "ClearLog", {4, P, 2}, Style::PassesOn},
            {"dbClearLog computers", [this] { data->dbClearLog("ComputerProtokoll"); }, "ClearLog", {4, P, 0}, Style::PassesOn},
            {"dbDeleteEmployeeLog", [this] { data->dbDeleteEmployeeLog(); }, "deleteEmployeeLogAs", {4, P}, Style::PassesOn},
            {"dbDeleteComputer", [this] { data->dbDeleteComputer(14); }, "deleteComputerAs", {4, P, 14}, Style::PassesOn},
            {"dbDeletePhoneNumber", [this] { data->dbDeletePhoneNumber(21); }, "deletePhoneNumberAs", {4, P, 21}, Style::PassesOn},
            {"dbDeleteScreenSaverSite", [this] { data->dbDeleteScreenSaverSite(20); }, "deleteScreenSaverSiteAs", {4, P, 20}, Style::PassesOn},
            {"dbDeletePaymentForm", [this] { data->dbDeletePaymentForm(16); }, "deletePaymentFormAs", {4, P, 16}, Style::PassesOn},
            {"dbDeleteEmployee", [this] { data->dbDeleteEmployee(13); }, "deleteEmployeeAs", {4, P, 13}, Style::PassesOn},
            {"dbDeleteStockItem", [this] { data->dbDeleteStockItem(15); }, "deleteStockItemAs", {4, P, 15}, Style::PassesOn},
            {"dbDeleteApplication", [this] { data->dbDeleteApplication(19, 14); }, "deleteApplicationAs", {4, P, 19, 14}, Style::PassesOn},
            {"dbDeletePhoneNumbers", [this] { data->dbDeletePhoneNumbers(IDS); }, "deletePhoneNumberBatchAs", {4, P, IDS}, Style::PassesOn},
            {"dbDeleteComputers", [this] { data->dbDeleteComputers(IDS); }, "deleteComputerBatchAs", {4, P, IDS}, Style::PassesOn},
            {"dbDeleteScreenSaverSites", [this] { data->dbDeleteScreenSaverSites(IDS); }, "deleteScreenSaverSiteBatchAs", {4, P, IDS}, Style::PassesOn},
            {"dbDeleteStockItems", [this] { data->dbDeleteStockItems(IDS); }, "deleteStockItemBatchAs", {4, P, IDS}, Style::PassesOn},
            {"dbDeleteApplications", [this] { data->dbDeleteApplications(IDS, 14); }, "deleteApplicationBatchAs", {4, P, IDS, 14}, Style::PassesOn},
            {"dbDeletePaymentForms", [this] { data->dbDeletePaymentForms(IDS); }, "deletePaymentFormBatchAs", {4, P, IDS}, Style::PassesOn},
            {"dbDeleteEmployees", [this] { data->dbDeleteEmployees(IDS); }, "deleteEmployeeBatchAs", {4, P, IDS}, Style::PassesOn},
            {"dbDeleteBalanceDeleteNext", [this] { data->dbDeleteBalanceDeleteNext(); }, "deleteBalanceDeleteNext", {4, P}, Style::PassesOn},
            {"dbAssignAccount", [this] { data->dbAssignAccount(11, 12); }, "assignAccount", {4, P, 11, 12}, Style::PassesOn},
            {"dbDeleteOrderBatch", [this] { data->dbDeleteOrderBatch(IDS, told()); }, "deleteOrderBatchAs", {4, P, IDS}, Style::Reports, false, true},
            {"dbDeleteOrder", [this] { data->dbDeleteOrder(17); }, "deleteOrderAs", {4, P, 17}, Style::Reports},
            {"dbDeleteOrderDetail", [this] { data->dbDeleteOrderDetail(18); }, "deleteOrderDetailAS", {4, P, 18}, Style::Reports},
            {"dbSetDoneFlagOnOrder", [this] { data->dbSetDoneFlagOnOrder(17, false, {}, told()); }, "setDoneFlagOnOrder", {4, P, 17, false}, Style::Reports, false, true},
            {"dbProcessOrder", [this] { KeyedWrite processing; data->dbProcessOrder(17, {}, processing, {{18, 15}}, {19, 20}, told()); }, "processOrderAs", {4, P, 17, 1, 2}, Style::Reports, false, true},
            {"dbProcessPaymentForOrder", [this] { KeyedWrite payment; data->dbProcessPaymentForOrder(ORDER_PAID, payment, 3.5, "BAR", true, "PayAccount", told()); }, "processPaymentForOrder", {4, P, 17, 11, 22, "BAR", 3.5, true}, Style::Reports, false, true},
            {"dbProcessPaymentForAccount", [this] { KeyedWrite payment; data->dbProcessPaymentForAccount(ACCOUNT_PAID, payment, 3.5, "BAR", false); }, "processPaymentForAccount", {4, P, 12, 22, "BAR", 3.5, false}, Style::Reports},
        };
    }

    // Replaces the prompter and the object built on it together, so that the next call starts with
    // no recorded questions and no answers left over.
    void renew()
    {
        // The old object goes first, because it was built on the prompter that the next line
        // destroys.
        data.reset();
        prompter = std::make_unique<cafe::test::ScriptedPrompter>();
        data = std::make_unique<modDataAccess>(*prompter);
    }

    // Declared before data and prompter and therefore destroyed after them, so the folder exists
    // for as long as they do.
    QTemporaryDir m_settings;
    // Declared before data, so that it outlives the object that asks through it.
    std::unique_ptr<cafe::test::ScriptedPrompter> prompter;
    std::unique_ptr<modDataAccess> data;
    // Keeps the switches in the order they came, which a plain counter would lose.
    QList<bool> hourglass;
    // Counts over several calls until a test sets it back to 0.
    int ordersTold = 0;
    // Makes the notice for the order wrappers. It captures the fixture, so it must not be called
    // after the test has ended.
    modDataAccess::OrdersChanged told()
    {
        return [this] { ++ordersTold; };
    }
    // Makes the hourglass callback, which writes each switch into the fixture's list instead of
    // changing a cursor.
    modDataAccess::Hourglass glass()
    {
        return [this](bool on) { hourglass << on; };
    }
};

// Walks the table with an engine that succeeds. Only the first recorded call is compared, since a
// wrapper may go on to a second one: dbLogoutAccounts calls setCafeRate after the log-out.
TEST_F(DataAccessTest, EachWrapperCallsItsMethodWithItsArgumentOrderOnAFreshEngine)
{
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.wrapper);
        // Drops the results, failures, calls and counters of the row before, so that the checks on
        // calls[0] and created speak of this row alone.
        RecordingEngine::script() = {};
        hourglass.clear();
        ordersTold = 0;
        row.invoke();
        auto& s = RecordingEngine::script();
        // Ends the test if nothing was called, because calls[0] would not exist.
        ASSERT_GE(s.calls.size(), 1u);
        EXPECT_EQ(s.calls[0].method, QLatin1String(row.method));
        EXPECT_EQ(s.calls[0].args, row.args);
        // One engine object serves the whole wrapper call, even where two methods run on it, and
        // it must be gone once the wrapper returns.
        EXPECT_EQ(s.created, 1);
        EXPECT_EQ(s.liveObjects, 0);
        // Compares order as well as number, so a missing switch-off fails, and so does a second
        // switch-on.
        EXPECT_EQ(hourglass, (row.hourglass ? QList<bool>{true, false} : QList<bool>{}));
        EXPECT_EQ(ordersTold, row.tellsOrders ? 1 : 0);
        EXPECT_TRUE(prompter->questions().isEmpty());
    }
}

// Walks the table again with the row's own method failing, and checks that the failure leaves the
// wrapper in the row's style and that the clean-up still happens.
TEST_F(DataAccessTest, EachWrapperFailsInItsOwnStyle)
{
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.wrapper);
        RecordingEngine::script() = {};
        // Planted after the reset, which would have removed it. A PassesOn row must hand back both
        // the 70 and the text; a Reports row shows the text and a FixedText row neither.
        RecordingEngine::script().failures.insert(QLatin1String(row.method), {70, QStringLiteral("Keine Berechtigung")});
        // A new prompter for each row lets the checks below count this row's boxes alone.
        renew();
        // A row that passes its error on gets no answer, since it must not ask anything.
        if (row.style != Style::PassesOn)
            prompter->answer(Answer::Ok);
        hourglass.clear();
        ordersTold = 0;
        // Stays 0 if nothing is thrown, which is what the two box styles expect.
        int raised = 0;
        QString raisedText;
        // Catches EngineError alone; another kind of exception leaves the loop and fails the test.
        try {
            row.invoke();
        } catch (const EngineError& e) {
            raised = e.number();
            raisedText = e.text();
        }
        // The engine object must also be released when the error travels out through the wrapper.
        EXPECT_EQ(RecordingEngine::script().liveObjects, 0);
        // The switch-off has to come even when the wrapper throws, as dbGetFreeAccounts does;
        // otherwise the hourglass would stay on after the failure.
        EXPECT_EQ(hourglass, (row.hourglass ? QList<bool>{true, false} : QList<bool>{}));
        EXPECT_EQ(ordersTold, row.tellsOrders ? 1 : 0);
        switch (row.style) {
        case Style::PassesOn:
            EXPECT_EQ(raised, 70);
            EXPECT_EQ(raisedText, QStringLiteral("Keine Berechtigung"));
            EXPECT_TRUE(prompter->questions().isEmpty());
            break;
        case Style::Reports:
        // The box styles share their checks and differ in the text: dbCountUsersLoggedIn must show
        // the planted one, dbGetMinRate the fixed one.
        case Style::FixedText:
            EXPECT_EQ(raised, 0);
            // Ends the test unless there is exactly one box, as the checks on lastQuestion() need
            // one to look at.
            ASSERT_EQ(prompter->questions().size(), 1);
            EXPECT_EQ(prompter->lastQuestion().text,
                row.style == Style::Reports ? QStringLiteral("Keine Berechtigung") : modDataAccess::unknownErrorText());
            EXPECT_EQ(prompter->lastQuestion().icon, Icon::Critical);
            EXPECT_EQ(prompter->lastQuestion().title, QStringLiteral("Zorvane"));
            break;
        }
    }
}

// Here the failure comes before any engine method runs, and one wrapper of each style is tried.
// The two that show a box return 0 afterwards.
TEST_F(DataAccessTest, AnEngineThatCannotBeCreatedFailsInTheWrappersStyle)
{
    // From here on creating the engine fails, so a script with planted failures is not needed.
    RecordingEngine::installMissing();
    // Two answers for three calls: the first call throws without asking.
    prompter->answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_THROW(data->dbComparePassWord("a.b", "c"), EngineError);
    EXPECT_EQ(data->dbGetMinRate(), 0.0);
    EXPECT_EQ(prompter->lastQuestion().text, modDataAccess::unknownErrorText());
    EXPECT_EQ(data->dbCountUsersLoggedIn(), 0);
    // A wrapper that reports shows the creation error's own text, so the box must say that the
    // class is not registered.
    EXPECT_TRUE(prompter->lastQuestion().text.contains(QStringLiteral("nicht registriert")));
    // The registration belongs to the process and not to the fixture, so it is put back here and
    // does not depend on the next SetUp.
    RecordingEngine::install();
}

// The rate is a second engine call after the log-out. It takes the path alone, without the level,
// and must not run when the log-out failed.
TEST_F(DataAccessTest, LoggingOutRecomputesTheCafeRateOnlyAfterASuccessfulLogout)
{
    data->dbLogoutAccounts(12);
    EXPECT_EQ(RecordingEngine::script().methods(), (QStringList{"updateAccountLogOut", "setCafeRate"}));
    EXPECT_EQ(RecordingEngine::script().calls[1].args, QVariantList{P});
    EXPECT_EQ(RecordingEngine::script().created, 1); // the same engine object

    // Without the reset, methods() would still list the two calls of the single log-out.
    RecordingEngine::script() = {};
    data->dbLogoutAccounts(12, &IDS);
    EXPECT_EQ(RecordingEngine::script().methods(), (QStringList{"updateAccountLogOutBatch", "setCafeRate"}));

    RecordingEngine::script() = {};
    // The planted failure ends in a box, which takes the queued answer, and the list of calls must
    // stop at the log-out.
    RecordingEngine::script().failures.insert("updateAccountLogOutBatch", {70, "nein"});
    prompter->answer(Answer::Ok);
    data->dbLogoutAccounts(12, &IDS);
    EXPECT_EQ(RecordingEngine::script().methods(), QStringList{"updateAccountLogOutBatch"});
}

// Log names are matched exactly: anrufprotokoll differs from AnrufProtokoll in case alone and
// already counts as unknown. The wrappers then return without a box or an exception, so a caller
// gets no sign that nothing was done.
TEST_F(DataAccessTest, AnUnknownLogContextCallsAndReportsNothing)
{
    for (const QString& context : {QStringLiteral("anrufprotokoll"), QStringLiteral("Alle"), QString()}) {
        data->dbClearLog(context);
        data->dbDeleteLogEntries(IDS, context);
    }
    // Covers all six calls of the loop, as the script is not reset in between. Not even an engine
    // object may be created for an unknown name.
    EXPECT_EQ(RecordingEngine::script().created, 0);
    EXPECT_TRUE(prompter->questions().isEmpty());
}

TEST_F(DataAccessTest, RatesComeBackPerHour)
{
    RecordingEngine::script().results = {{"getMinRate", 0.05}, {"getMaxRate", 0.1}, {"getCurrentRate", 0.075},
        {"getTouristMinimumAmount", 2.5}};
    EXPECT_DOUBLE_EQ(data->dbGetMinRate(), 3.0);
    EXPECT_DOUBLE_EQ(data->dbGetMaxRate(), 6.0);
    EXPECT_DOUBLE_EQ(data->dbGetCurrentRate(), 4.5);
    EXPECT_DOUBLE_EQ(data->dbGetTouristMinimumAmount(), 2.5);
}

// A count that could not be read shows as unknown: neither the count before it nor a 0 it never read.
TEST_F(DataAccessTest, TheOpenOrderPollCountsWaitingOrdersAndShowsTheQueueUnknownOnFailure)
{
    // A text the poll does not produce, so the first check proves that the queue text is written
    // even when no order waits.
    QString queue = QStringLiteral("unverändert");
    EXPECT_FALSE(data->checkOpenOrders(queue));
    EXPECT_EQ(queue, QStringLiteral("Offen: 0"));

    // Three rows turn the result to true and the text to a count of 3.
    RecordingEngine::script().table = ResultTable({"ID"}, {{1}, {2}, {3}});
    EXPECT_TRUE(data->checkOpenOrders(queue));
    EXPECT_EQ(queue, QStringLiteral("Offen: 3"));

    // The table with three rows stays in the script, so a count carried over from the poll before
    // would show as 3 here.
    RecordingEngine::script().failures.insert("getOpenOrders", {300, "Datenbank weg"});
    // One answer for each of the two failing polls: a repeated failure is shown again and not kept
    // quiet.
    prompter->answer(Answer::Ok).answer(Answer::Ok);
    // False is also the result when no order waits; only the text tells the two apart, with ?
    // against 0.
    EXPECT_FALSE(data->checkOpenOrders(queue));
    EXPECT_EQ(queue, QStringLiteral("Offen: ?"));
    EXPECT_FALSE(data->checkOpenOrders(queue));
    ASSERT_EQ(prompter->questions().size(), 2);
    EXPECT_EQ(prompter->lastQuestion().text, QStringLiteral("Datenbank weg"));
}

// A payment that succeeds stores the engine's result as the last payment id. One that fails shows
// its box and returns false, and what happens to the cancel button then depends on the mode.
TEST_F(DataAccessTest, PaymentsKeepTheirIdAndAFailedOrderPaymentRevealsTheCancelButton)
{
    // Two different ids, so that the second payment can be seen to replace the first one's 41.
    RecordingEngine::script().results = {{"processPaymentForOrder", 41}, {"processPaymentForAccount", 42}};
    KeyedWrite payment;
    EXPECT_TRUE(data->dbProcessPaymentForOrder(ORDER_PAID, payment, 5, "BAR", false, "PayOrder", {}));
    EXPECT_EQ(ModGlobal::getLastPaymentID(), 41);
    EXPECT_TRUE(data->dbProcessPaymentForAccount(ACCOUNT_PAID, payment, 5, "BAR", false));
    EXPECT_EQ(ModGlobal::getLastPaymentID(), 42);

    RecordingEngine::script().failures.insert("processPaymentForOrder", {240, "Zahlung fehlgeschlagen"});
    // Only PayOrder may call the reveal callback. PayOrderOnDesk begins with the same letters, so
    // a comparison of the beginning alone would reveal the button there too.
    for (const char* mode : {"PayOrder", "PayAccount", "PayOrderOnDesk"}) {
        int revealed = 0;
        prompter->answer(Answer::Ok);
        EXPECT_FALSE(data->dbProcessPaymentForOrder(ORDER_PAID, payment, 5, "BAR", false, mode, {}, [&] { ++revealed; }));
        EXPECT_EQ(revealed, QLatin1String(mode) == QLatin1String("PayOrder") ? 1 : 0) << mode;
        EXPECT_EQ(prompter->lastQuestion().text, QStringLiteral("Zahlung fehlgeschlagen"));
    }
    // The three failed payments leave the id as it was: still the 42 of the account payment.
    EXPECT_EQ(ModGlobal::getLastPaymentID(), 42);
}

// A work-time entry whose start failed may have been stored all the same (its answer lost): the next start ends it
// at its start, as it ends the entry of a killed counter, instead of leaving it open for good.
TEST_F(DataAccessTest, AWorkTimeStartThatFailedIsEndedAtItsStartByTheNextOne)
{
    // Although the call throws, employee and start must stay in the counter's settings, because
    // the next start finds the open entry there.
    RecordingEngine::script().failures.insert("setEmployeeLogDateStart", {1, "the answer of the COMMIT"});
    EXPECT_THROW(data->dbSetEmployeeLogDateStart(22, "14.03.2026 12:00:00"), std::exception);
    // The second start must run through, and the list must hold its calls alone, so both the
    // failure and the first try's call are removed.
    RecordingEngine::script().failures.clear();
    RecordingEngine::script().calls.clear();
    data->dbSetEmployeeLogDateStart(22, "14.03.2026 12:05:00");
    // The old entry is ended before the new one starts. The test stops if this order is not met,
    // since the checks below read calls[0] as the ending.
    ASSERT_EQ(RecordingEngine::script().methods(),
        (QStringList{"setEmployeeLogDateEnd", "setEmployeeLogDateStart"}));
    const QVariantList ended = RecordingEngine::script().calls[0].args;
    // Path, employee, start and end, in the order the dbSetEmployeeLogDateEnd row shows.
    ASSERT_EQ(ended.size(), 4);
    EXPECT_EQ(ended[1].toInt(), 22);
    // The first try's start, in the form kept (ISO where the locale's form was read), ended at itself.
    EXPECT_TRUE(ended[2].toString() == "2026-03-14T12:00:00" || ended[2].toString() == "14.03.2026 12:00:00")
        << ended[2].toString().toStdString();
    // An equal start and end give the entry no length: it ends at 12:00:00 and not at the 12:05:00
    // of the second start.
    EXPECT_EQ(ended[3], ended[2]);
}

// A failed list read ends the list command that made it, once its message is shown; the same read made by any
// other caller gives its empty result and lets it go on.
TEST_F(DataAccessTest, AFailedListReadEndsOnlyTheListCommandThatMadeIt)
{
    using Failure = modDataAccess::ReadFailure;
    // One list read to be tried in both failure modes: the engine method that fails, the wrapper
    // call with the mode left open, and the text its box must show.
    struct Read {
        const char* method;
        std::function<void(Failure)> read;
        QString shown;
    };
    const QString refused = QStringLiteral("nein");
    // The shown text follows the wrapper's style, so dbGetNotPayedOrders expects the fixed text
    // although the engine fails with the same words as for the others.
    const std::vector<Read> reads = {
        {"getUsers", [this](Failure f) { ResultTable rs; data->dbGetUsers(rs, f); }, refused},
        {"getAccounts", [this](Failure f) { ResultTable rs; data->dbGetAllAccounts(rs, {}, f); }, refused},
        {"getUserByID", [this](Failure f) { data->dbGetFoundUser(11, f); }, refused},
        {"getNotPayedOrders", [this](Failure f) { ResultTable rs; data->dbGetNotPayedOrders(rs, 11, f); },
            modDataAccess::unknownErrorText()},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.method);
        RecordingEngine::script() = {};
        RecordingEngine::script().failures.insert(QLatin1String(r.method), {70, refused});
        renew();
        // Each read runs twice and shows its box both times; the mode decides only what follows
        // the box.
        prompter->answer(Answer::Ok).answer(Answer::Ok);
        EXPECT_NO_THROW(r.read(Failure::GivesEmpty));
        // Filled only if ReadShown is thrown, so a read that simply returned would fail the
        // comparison below.
        QString ended;
        try {
            r.read(Failure::EndsCommand);
        } catch (const modDataAccess::ReadShown& shown) {
            // The exception carries the text that has already been shown, which is why the count
            // of boxes stays at two, one for each read.
            ended = shown.text;
        }
        EXPECT_EQ(ended, r.shown);
        ASSERT_EQ(prompter->questions().size(), 2);
        EXPECT_EQ(prompter->lastQuestion().text, r.shown);
    }
}

// Called without a failure mode, the wrapper shows its box and returns normally, so an empty table
// is all the caller has to go by.
TEST_F(DataAccessTest, AFailedRecordsetReadLeavesTheCallersRecordsetEmpty)
{
    // Starts with one row, so that the 0 at the end proves the old row was removed and cannot pass
    // for the result of the failed read.
    ResultTable rs({"ID"}, {{1}});
    RecordingEngine::script().failures.insert("getUsers", {70, "nein"});
    prompter->answer(Answer::Ok);
    data->dbGetUsers(rs);
    EXPECT_EQ(rs.rowCount(), 0);
}

} // namespace
} // namespace cafe::admin
