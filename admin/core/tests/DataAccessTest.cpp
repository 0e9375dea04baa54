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

enum class Style { Reports, FixedText, PassesOn };

struct Row {
    const char* wrapper;
    std::function<void()> invoke;
    const char* method;
    QVariantList args;
    Style style;
    bool hourglass = false;
    bool tellsOrders = false; // the orders' notice, whether the write went through or not
};

const QString P = QStringLiteral("/srv/cafe/Cafe.db");

// The searches ask the table of rights first; here every action is allowed, so the table shows only the reads.
class AllowEverything final : public SecurityInterface {
public:
    bool allowAction(const QString&, int) override { return true; }
};
const QVariant RS = QStringLiteral("rs");
const QVariantList IDS = {QVariant(5), QVariant(6)};
// The employee 22 takes order 17 of customer 11, or a payment onto account 12.
const modDataAccess::PaidBy ORDER_PAID{22, 17, 11, 0};
const modDataAccess::PaidBy ACCOUNT_PAID{22, 0, 0, 12};

class DataAccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The work time's open entry is kept in the counter's settings: this test's own.
        SettingsStore::setRootFolder(m_settings.path());
        RecordingEngine::install();
        ObjectFactory::registerClass(QStringLiteral("KolmDataEngine.clsSecurity"),
            [] { return std::make_unique<AllowEverything>(); });
        renew();
        ModGlobal::clear();
        ModGlobal::setDataBasePath(P);
        ModGlobal::setServerName(QStringLiteral("elsewhere"));
        ModGlobal::setLoggedInSecurityLevel(4);
        // The picked rows and the employee at the counter are arguments: what the program has picked is none of
        // them, so a wrapper that read it would call with these instead.
        ModGlobal::setLoggedInEmployeeID(98);
        ModGlobal::setLoginTime(QStringLiteral("01.01.2000 00:00:00"));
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
    void TearDown() override
    {
        modDataAccess::setPrompter(nullptr);
        ModGlobal::clear();
        SettingsStore::setRootFolder(QString());
    }

    std::vector<Row> rows()
    {
        static ResultTable rs;
        static QString a, b, queue;
        return {
            // no level: the path first
            {"dbComparePassWord", [] { modDataAccess::dbComparePassWord("Anna.Berg", "pw"); }, "comparePassWord", {P, "Anna.Berg", "pw"}, Style::PassesOn},
            {"dbGetEmployeeID", [] { modDataAccess::dbGetEmployeeID("Anna.Berg", "pw"); }, "getEmployeeID", {P, "Anna.Berg", "pw"}, Style::PassesOn},
            {"dbGetSecurityLevel", [] { modDataAccess::dbGetSecurityLevel(7); }, "getSecurityLevel", {P, 7}, Style::PassesOn},
            {"dbGetCafeNetworkInfo", [] { modDataAccess::dbGetCafeNetworkInfo(a, b); }, "getCafeNetworkInfo", {P, a, b}, Style::PassesOn},
            {"dbSetEmployeeLogDateStart", [] { modDataAccess::dbSetEmployeeLogDateStart(22, "S"); }, "setEmployeeLogDateStart", {P, 22, "S"}, Style::PassesOn},
            {"dbSetEmployeeLogDateEnd", [] { modDataAccess::dbSetEmployeeLogDateEnd(22, "14.03.2026 12:00:00", "E"); }, "setEmployeeLogDateEnd", {P, 22, "14.03.2026 12:00:00", "E"}, Style::PassesOn},
            {"dbGetMinRate", [] { modDataAccess::dbGetMinRate(); }, "getMinRate", {P}, Style::FixedText},
            {"dbGetMaxRate", [] { modDataAccess::dbGetMaxRate(); }, "getMaxRate", {P}, Style::FixedText},
            {"dbGetCurrentRate", [] { modDataAccess::dbGetCurrentRate(); }, "getCurrentRate", {P}, Style::FixedText},
            {"dbGetTouristMinimumAmount", [] { modDataAccess::dbGetTouristMinimumAmount(); }, "getTouristMinimumAmount", {P}, Style::FixedText},
            {"dbGetDynamicMode", [] { modDataAccess::dbGetDynamicMode(); }, "getDynamicMode", {P}, Style::FixedText},
            {"dbGetWaitForRecalc", [] { modDataAccess::dbGetWaitForRecalc(); }, "getWaitForRecalc", {P}, Style::FixedText},
            {"dbCountUsersLoggedIn", [] { modDataAccess::dbCountUsersLoggedIn(); }, "countUsersLoggedIn", {P}, Style::Reports},
            {"dbSearchUsers", [] { modDataAccess::dbSearchUsers("Berg", "Anna"); }, "getUserByFirstAndLastName", {P, "Berg", "Anna"}, Style::Reports},
            {"dbSearchEmployees", [] { modDataAccess::dbSearchEmployees("Berg", "Anna"); }, "getEmployeesByFirstAndLastName", {P, "Berg", "Anna"}, Style::Reports},
            {"dbSearchComputers", [] { modDataAccess::dbSearchComputers("PC1"); }, "getComputersByComputerName", {P, "PC1"}, Style::Reports},
            {"dbSearchPhoneNumbers", [] { modDataAccess::dbSearchPhoneNumbers("0049", "DE"); }, "searchPhoneInfo", {P, "0049", "DE"}, Style::Reports},
            {"dbSearchAccounts", [] { modDataAccess::dbSearchAccounts("x.y"); }, "getAccountByUserName", {P, "x.y"}, Style::Reports},
            // level second, into a recordset
            {"checkOpenOrders", [] { modDataAccess::checkOpenOrders(queue); }, "getOpenOrders", {P, 4, RS}, Style::Reports},
            {"dbGetOpenOrders", [] { modDataAccess::dbGetOpenOrders(rs); }, "getOpenOrders", {P, 4, RS}, Style::FixedText},
            {"dbGetAllOrders", [] { modDataAccess::dbGetAllOrders(rs); }, "getAllOrders", {P, 4, RS}, Style::FixedText},
            {"dbGetNotPayedOrders", [] { modDataAccess::dbGetNotPayedOrders(rs, 11); }, "getNotPayedOrders", {P, 4, 11, RS}, Style::FixedText},
            {"dbGetAllAccounts", [this] { modDataAccess::dbGetAllAccounts(rs, glass()); }, "getAccounts", {P, 4, RS, 0, false}, Style::Reports, true},
            {"dbGetFreeAccounts", [this] { modDataAccess::dbGetFreeAccounts(rs, glass()); }, "getAccounts", {P, 4, RS, 1, false}, Style::PassesOn, true},
            {"dbGetLoggedInAccounts", [this] { modDataAccess::dbGetLoggedInAccounts(rs, glass()); }, "getAccounts", {P, 4, RS, 3, true}, Style::Reports, true},
            {"dbGetExpiredGuestAccounts", [this] { modDataAccess::dbGetExpiredGuestAccounts(rs, glass()); }, "getAccounts", {P, 4, RS, 4, false}, Style::PassesOn, true},
            {"dbGetExpiredCustomerAccounts", [this] { modDataAccess::dbGetExpiredCustomerAccounts(rs, glass()); }, "getAccounts", {P, 4, RS, 5, false}, Style::PassesOn, true},
            {"dbGetCustomerAccounts", [this] { modDataAccess::dbGetCustomerAccounts(rs, glass()); }, "getAccounts", {P, 4, RS, 6, false}, Style::PassesOn, true},
            {"dbGetBalanceAccounts", [this] { modDataAccess::dbGetBalanceAccounts(rs, glass()); }, "getAccounts", {P, 4, RS, 7, false}, Style::PassesOn, true},
            {"dbGetIpCallLog", [this] { modDataAccess::dbGetIpCallLog(rs, glass()); }, "getIPCallLog", {P, 4, RS}, Style::Reports, true},
            {"dbGetComputerLog", [this] { modDataAccess::dbGetComputerLog(rs, glass()); }, "getComputerLog", {P, 4, RS}, Style::Reports, true},
            {"dbGetUsers", [] { modDataAccess::dbGetUsers(rs); }, "getUsers", {P, 4, RS}, Style::Reports},
            {"dbGetBalanceUsers", [] { modDataAccess::dbGetBalanceUsers(rs); }, "getBalanceUsers", {P, 4, RS}, Style::Reports},
            {"dbGetUsersWithNoAccount", [] { modDataAccess::dbGetUsersWithNoAccount(rs); }, "getUsersWithNoAccount", {P, 4, RS}, Style::Reports},
            // level second, record strings
            {"dbGetUserByID", [] { modDataAccess::dbGetUserByID(11); }, "getUserByID", {P, 4, 11}, Style::PassesOn},
            {"dbGetFoundUser", [] { modDataAccess::dbGetFoundUser(11); }, "getUserByID", {P, 4, 11}, Style::Reports},
            {"dbGetEmployeeByID", [] { modDataAccess::dbGetEmployeeByID(13); }, "getEmployeeByID", {P, 4, 13}, Style::PassesOn},
            {"dbGetAccountByID", [] { modDataAccess::dbGetAccountByID(12); }, "getAccountByID", {P, 4, 12}, Style::PassesOn},
            {"dbGetTouristAccountByID", [] { modDataAccess::dbGetTouristAccountByID(12); }, "getTouristAccountByID", {P, 4, 12}, Style::PassesOn},
            {"dbGetApplication", [] { modDataAccess::dbGetApplication(19, 14); }, "getApplication", {P, 4, 19, 14}, Style::PassesOn},
            {"dbGetComputerByID", [] { modDataAccess::dbGetComputerByID(14); }, "getComputerByID", {P, 4, 14}, Style::PassesOn},
            {"dbGetPhoneNumberByID", [] { modDataAccess::dbGetPhoneNumberByID(21); }, "getPhoneNumberByID", {P, 4, 21}, Style::PassesOn},
            {"dbGetScreenSaverSiteByID", [] { modDataAccess::dbGetScreenSaverSiteByID(20); }, "getScreenSaverSiteByID", {P, 4, 20}, Style::PassesOn},
            {"dbGetStockByID", [] { modDataAccess::dbGetStockByID(15); }, "getStockByID", {P, 4, 15}, Style::PassesOn},
            {"dbGetPaymentFormByID", [] { modDataAccess::dbGetPaymentFormByID(16); }, "getPaymentFormByID", {P, 4, 16}, Style::PassesOn},
            {"dbGetOrderDetailByOrderID", [] { OrderOpenings openings; modDataAccess::dbGetOrderDetailByOrderID(17, openings); }, "getOrderDetailByOrderID", {P, 4, 17}, Style::PassesOn},
            {"dbGetEmployeeLog", [] { modDataAccess::dbGetEmployeeLog(13); }, "getEmployeeLog", {P, 4, 13}, Style::PassesOn},
            {"dbGetEmployees", [] { modDataAccess::dbGetEmployees(); }, "getEmployees", {P, 4}, Style::PassesOn},
            {"dbGetCafeInformation", [] { modDataAccess::dbGetCafeInformation(); }, "getCafeInformation", {P, 4}, Style::Reports},
            {"dbGetReportingPackages", [] { modDataAccess::dbGetReportingPackages(); }, "getReportingPackages", {P, 4}, Style::PassesOn},
            {"dbGetComputers", [] { modDataAccess::dbGetComputers(); }, "GetComputers", {P, 4}, Style::PassesOn},
            {"dbGetPhoneNumbers", [] { modDataAccess::dbGetPhoneNumbers(); }, "getPhoneNumbers", {P, 4}, Style::PassesOn},
            {"dbGetScreenSaverSites", [] { modDataAccess::dbGetScreenSaverSites(); }, "getScreenSaverSites", {P, 4}, Style::PassesOn},
            {"dbGetApplications", [] { modDataAccess::dbGetApplications(14); }, "getApplications", {P, 4, 14}, Style::PassesOn},
            {"dbGetSpecialOffer", [] { modDataAccess::dbGetSpecialOffer(); }, "getSpecialOffer", {P, 4}, Style::PassesOn},
            {"dbGetClientConfig", [] { modDataAccess::dbGetClientConfig(); }, "getClientConfig", {P, 4}, Style::PassesOn},
            {"dbGetPaymentsForUser", [] { modDataAccess::dbGetPaymentsForUser(11); }, "getPaymentsForUser", {P, 4, 11}, Style::PassesOn},
            {"dbGetPaymentsForEmployee", [] { modDataAccess::dbGetPaymentsForEmployee(13); }, "getPaymentsForEmployee", {P, 4, 13}, Style::PassesOn},
            {"dbGetLastAccountPayments", [] { modDataAccess::dbGetLastAccountPayments(50); }, "getLastAccountPayments", {P, 4, 50}, Style::PassesOn},
            {"dbGetLastOrderPayments", [] { modDataAccess::dbGetLastOrderPayments(9); }, "getLastOrderPayments", {P, 4, 9}, Style::PassesOn},
            {"dbGetStocks", [] { modDataAccess::dbGetStocks(); }, "getStocks", {P, 4}, Style::PassesOn},
            {"dbGetProgressiveRate", [] { modDataAccess::dbGetProgressiveRate(); }, "getProgressiveRate", {P, 4}, Style::PassesOn},
            {"dbGetPaymentForms", [] { modDataAccess::dbGetPaymentForms(); }, "getPaymentForms", {P, 4}, Style::PassesOn},
            // log-outs, level second
            {"dbUpdateUserLogout", [] { modDataAccess::dbUpdateUserLogout(11); }, "updateUserLogOut", {P, 4, 11}, Style::Reports},
            {"dbLogoutAccounts current", [] { modDataAccess::dbLogoutAccounts(12); }, "updateAccountLogOut", {P, 4, 12}, Style::Reports},
            {"dbLogoutAccounts batch", [] { modDataAccess::dbLogoutAccounts(12, &IDS); }, "updateAccountLogOutBatch", {P, 4, IDS}, Style::Reports},
            // writes, level first
            {"dbDeleteUsers current", [] { modDataAccess::dbDeleteUsers(11, nullptr, true); }, "deleteUserAs", {4, P, 11, true}, Style::PassesOn},
            {"dbDeleteUsers batch", [] { modDataAccess::dbDeleteUsers(11, &IDS, false); }, "deleteUserBatchAs", {4, P, IDS, false}, Style::PassesOn},
            {"dbDeleteAccounts current", [] { modDataAccess::dbDeleteAccounts(12, true, nullptr); }, "deleteAccountAs", {4, P, 12, true}, Style::PassesOn},
            {"dbDeleteAccounts batch", [] { modDataAccess::dbDeleteAccounts(12, false, &IDS); }, "deleteAccountBatchAs", {4, P, IDS, false}, Style::PassesOn},
            {"dbDeleteLogEntries calls", [] { modDataAccess::dbDeleteLogEntries(IDS, "AnrufProtokoll"); }, "deleteIpCallLogBatchAs", {4, P, IDS}, Style::PassesOn},
            {"dbDeleteLogEntries computers", [] { modDataAccess::dbDeleteLogEntries(IDS, "ComputerProtokoll"); }, "deleteComputerLogBatchAs", {4, P, IDS}, Style::PassesOn},
            {"dbClearLog calls", [] { modDataAccess::dbClearLog("AnrufProtokoll"); }, "ClearLog", {4, P, 2}, Style::PassesOn},
            {"dbClearLog computers", [] { modDataAccess::dbClearLog("ComputerProtokoll"); }, "ClearLog", {4, P, 0}, Style::PassesOn},
            {"dbDeleteEmployeeLog", [] { modDataAccess::dbDeleteEmployeeLog(); }, "deleteEmployeeLogAs", {4, P}, Style::PassesOn},
            {"dbDeleteComputer", [] { modDataAccess::dbDeleteComputer(14); }, "deleteComputerAs", {4, P, 14}, Style::PassesOn},
            {"dbDeletePhoneNumber", [] { modDataAccess::dbDeletePhoneNumber(21); }, "deletePhoneNumberAs", {4, P, 21}, Style::PassesOn},
            {"dbDeleteScreenSaverSite", [] { modDataAccess::dbDeleteScreenSaverSite(20); }, "deleteScreenSaverSiteAs", {4, P, 20}, Style::PassesOn},
            {"dbDeletePaymentForm", [] { modDataAccess::dbDeletePaymentForm(16); }, "deletePaymentFormAs", {4, P, 16}, Style::PassesOn},
            {"dbDeleteEmployee", [] { modDataAccess::dbDeleteEmployee(13); }, "deleteEmployeeAs", {4, P, 13}, Style::PassesOn},
            {"dbDeleteStockItem", [] { modDataAccess::dbDeleteStockItem(15); }, "deleteStockItemAs", {4, P, 15}, Style::PassesOn},
            {"dbDeleteApplication", [] { modDataAccess::dbDeleteApplication(19, 14); }, "deleteApplicationAs", {4, P, 19, 14}, Style::PassesOn},
            {"dbDeletePhoneNumbers", [] { modDataAccess::dbDeletePhoneNumbers(IDS); }, "deletePhoneNumberBatchAs", {4, P, IDS}, Style::PassesOn},
            {"dbDeleteComputers", [] { modDataAccess::dbDeleteComputers(IDS); }, "deleteComputerBatchAs", {4, P, IDS}, Style::PassesOn},
            {"dbDeleteScreenSaverSites", [] { modDataAccess::dbDeleteScreenSaverSites(IDS); }, "deleteScreenSaverSiteBatchAs", {4, P, IDS}, Style::PassesOn},
            {"dbDeleteStockItems", [] { modDataAccess::dbDeleteStockItems(IDS); }, "deleteStockItemBatchAs", {4, P, IDS}, Style::PassesOn},
            {"dbDeleteApplications", [] { modDataAccess::dbDeleteApplications(IDS, 14); }, "deleteApplicationBatchAs", {4, P, IDS, 14}, Style::PassesOn},
            {"dbDeletePaymentForms", [] { modDataAccess::dbDeletePaymentForms(IDS); }, "deletePaymentFormBatchAs", {4, P, IDS}, Style::PassesOn},
            {"dbDeleteEmployees", [] { modDataAccess::dbDeleteEmployees(IDS); }, "deleteEmployeeBatchAs", {4, P, IDS}, Style::PassesOn},
            {"dbDeleteBalanceDeleteNext", [] { modDataAccess::dbDeleteBalanceDeleteNext(); }, "deleteBalanceDeleteNext", {4, P}, Style::PassesOn},
            {"dbAssignAccount", [] { modDataAccess::dbAssignAccount(11, 12); }, "assignAccount", {4, P, 11, 12}, Style::PassesOn},
            {"dbDeleteOrderBatch", [this] { modDataAccess::dbDeleteOrderBatch(IDS, told()); }, "deleteOrderBatchAs", {4, P, IDS}, Style::Reports, false, true},
            {"dbDeleteOrder", [] { modDataAccess::dbDeleteOrder(17); }, "deleteOrderAs", {4, P, 17}, Style::Reports},
            {"dbDeleteOrderDetail", [] { modDataAccess::dbDeleteOrderDetail(18); }, "deleteOrderDetailAS", {4, P, 18}, Style::Reports},
            {"dbSetDoneFlagOnOrder", [this] { modDataAccess::dbSetDoneFlagOnOrder(17, false, {}, told()); }, "setDoneFlagOnOrder", {4, P, 17, false}, Style::Reports, false, true},
            {"dbProcessOrder", [this] { KeyedWrite processing; modDataAccess::dbProcessOrder(17, {}, processing, {{18, 15}}, {19, 20}, told()); }, "processOrderAs", {4, P, 17, 1, 2}, Style::Reports, false, true},
            {"dbProcessPaymentForOrder", [this] { KeyedWrite payment; modDataAccess::dbProcessPaymentForOrder(ORDER_PAID, payment, 3.5, "BAR", true, "PayAccount", told()); }, "processPaymentForOrder", {4, P, 17, 11, 22, "BAR", 3.5, true}, Style::Reports, false, true},
            {"dbProcessPaymentForAccount", [] { KeyedWrite payment; modDataAccess::dbProcessPaymentForAccount(ACCOUNT_PAID, payment, 3.5, "BAR", false); }, "processPaymentForAccount", {4, P, 12, 22, "BAR", 3.5, false}, Style::Reports},
        };
    }

    void renew()
    {
        prompter = std::make_unique<cafe::test::ScriptedPrompter>();
        modDataAccess::setPrompter(prompter.get());
    }

    QTemporaryDir m_settings;
    std::unique_ptr<cafe::test::ScriptedPrompter> prompter;
    QList<bool> hourglass;
    int ordersTold = 0;
    modDataAccess::OrdersChanged told()
    {
        return [this] { ++ordersTold; };
    }
    modDataAccess::Hourglass glass()
    {
        return [this](bool on) { hourglass << on; };
    }
};

TEST_F(DataAccessTest, EachWrapperCallsItsMethodWithItsArgumentOrderOnAFreshEngine)
{
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.wrapper);
        RecordingEngine::script() = {};
        hourglass.clear();
        ordersTold = 0;
        row.invoke();
        auto& s = RecordingEngine::script();
        ASSERT_GE(s.calls.size(), 1u);
        EXPECT_EQ(s.calls[0].method, QLatin1String(row.method));
        EXPECT_EQ(s.calls[0].args, row.args);
        EXPECT_EQ(s.created, 1);
        EXPECT_EQ(s.liveObjects, 0);
        EXPECT_EQ(hourglass, (row.hourglass ? QList<bool>{true, false} : QList<bool>{}));
        EXPECT_EQ(ordersTold, row.tellsOrders ? 1 : 0);
        EXPECT_TRUE(prompter->questions().isEmpty());
    }
}

TEST_F(DataAccessTest, EachWrapperFailsInItsOwnStyle)
{
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.wrapper);
        RecordingEngine::script() = {};
        RecordingEngine::script().failures.insert(QLatin1String(row.method), {70, QStringLiteral("Keine Berechtigung")});
        renew();
        if (row.style != Style::PassesOn)
            prompter->answer(Answer::Ok);
        hourglass.clear();
        ordersTold = 0;
        int raised = 0;
        QString raisedText;
        try {
            row.invoke();
        } catch (const EngineError& e) {
            raised = e.number();
            raisedText = e.text();
        }
        EXPECT_EQ(RecordingEngine::script().liveObjects, 0);
        EXPECT_EQ(hourglass, (row.hourglass ? QList<bool>{true, false} : QList<bool>{}));
        EXPECT_EQ(ordersTold, row.tellsOrders ? 1 : 0);
        switch (row.style) {
        case Style::PassesOn:
            EXPECT_EQ(raised, 70);
            EXPECT_EQ(raisedText, QStringLiteral("Keine Berechtigung"));
            EXPECT_TRUE(prompter->questions().isEmpty());
            break;
        case Style::Reports:
        case Style::FixedText:
            EXPECT_EQ(raised, 0);
            ASSERT_EQ(prompter->questions().size(), 1);
            EXPECT_EQ(prompter->lastQuestion().text,
                row.style == Style::Reports ? QStringLiteral("Keine Berechtigung") : modDataAccess::unknownErrorText());
            EXPECT_EQ(prompter->lastQuestion().icon, Icon::Critical);
            EXPECT_EQ(prompter->lastQuestion().title, QStringLiteral("Zorvane"));
            break;
        }
    }
}

TEST_F(DataAccessTest, AnEngineThatCannotBeCreatedFailsInTheWrappersStyle)
{
    RecordingEngine::installMissing();
    prompter->answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_THROW(modDataAccess::dbComparePassWord("a.b", "c"), EngineError);
    EXPECT_EQ(modDataAccess::dbGetMinRate(), 0.0);
    EXPECT_EQ(prompter->lastQuestion().text, modDataAccess::unknownErrorText());
    EXPECT_EQ(modDataAccess::dbCountUsersLoggedIn(), 0);
    EXPECT_TRUE(prompter->lastQuestion().text.contains(QStringLiteral("nicht registriert")));
    RecordingEngine::install();
}

TEST_F(DataAccessTest, LoggingOutRecomputesTheCafeRateOnlyAfterASuccessfulLogout)
{
    modDataAccess::dbLogoutAccounts(12);
    EXPECT_EQ(RecordingEngine::script().methods(), (QStringList{"updateAccountLogOut", "setCafeRate"}));
    EXPECT_EQ(RecordingEngine::script().calls[1].args, QVariantList{P});
    EXPECT_EQ(RecordingEngine::script().created, 1); // the same engine object

    RecordingEngine::script() = {};
    modDataAccess::dbLogoutAccounts(12, &IDS);
    EXPECT_EQ(RecordingEngine::script().methods(), (QStringList{"updateAccountLogOutBatch", "setCafeRate"}));

    RecordingEngine::script() = {};
    RecordingEngine::script().failures.insert("updateAccountLogOutBatch", {70, "nein"});
    prompter->answer(Answer::Ok);
    modDataAccess::dbLogoutAccounts(12, &IDS);
    EXPECT_EQ(RecordingEngine::script().methods(), QStringList{"updateAccountLogOutBatch"});
}

TEST_F(DataAccessTest, AnUnknownLogContextCallsAndReportsNothing)
{
    for (const QString& context : {QStringLiteral("anrufprotokoll"), QStringLiteral("Alle"), QString()}) {
        modDataAccess::dbClearLog(context);
        modDataAccess::dbDeleteLogEntries(IDS, context);
    }
    EXPECT_EQ(RecordingEngine::script().created, 0);
    EXPECT_TRUE(prompter->questions().isEmpty());
}

TEST_F(DataAccessTest, RatesComeBackPerHour)
{
    RecordingEngine::script().results = {{"getMinRate", 0.05}, {"getMaxRate", 0.1}, {"getCurrentRate", 0.075},
        {"getTouristMinimumAmount", 2.5}};
    EXPECT_DOUBLE_EQ(modDataAccess::dbGetMinRate(), 3.0);
    EXPECT_DOUBLE_EQ(modDataAccess::dbGetMaxRate(), 6.0);
    EXPECT_DOUBLE_EQ(modDataAccess::dbGetCurrentRate(), 4.5);
    EXPECT_DOUBLE_EQ(modDataAccess::dbGetTouristMinimumAmount(), 2.5);
}

// A count that could not be read shows as unknown: neither the count before it nor a 0 it never read.
TEST_F(DataAccessTest, TheOpenOrderPollCountsWaitingOrdersAndShowsTheQueueUnknownOnFailure)
{
    QString queue = QStringLiteral("unverändert");
    EXPECT_FALSE(modDataAccess::checkOpenOrders(queue));
    EXPECT_EQ(queue, QStringLiteral("Offen: 0"));

    RecordingEngine::script().table = ResultTable({"ID"}, {{1}, {2}, {3}});
    EXPECT_TRUE(modDataAccess::checkOpenOrders(queue));
    EXPECT_EQ(queue, QStringLiteral("Offen: 3"));

    RecordingEngine::script().failures.insert("getOpenOrders", {300, "Datenbank weg"});
    prompter->answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_FALSE(modDataAccess::checkOpenOrders(queue));
    EXPECT_EQ(queue, QStringLiteral("Offen: ?"));
    EXPECT_FALSE(modDataAccess::checkOpenOrders(queue));
    ASSERT_EQ(prompter->questions().size(), 2);
    EXPECT_EQ(prompter->lastQuestion().text, QStringLiteral("Datenbank weg"));
}

TEST_F(DataAccessTest, PaymentsKeepTheirIdAndAFailedOrderPaymentRevealsTheCancelButton)
{
    RecordingEngine::script().results = {{"processPaymentForOrder", 41}, {"processPaymentForAccount", 42}};
    KeyedWrite payment;
    EXPECT_TRUE(modDataAccess::dbProcessPaymentForOrder(ORDER_PAID, payment, 5, "BAR", false, "PayOrder", {}));
    EXPECT_EQ(ModGlobal::getLastPaymentID(), 41);
    EXPECT_TRUE(modDataAccess::dbProcessPaymentForAccount(ACCOUNT_PAID, payment, 5, "BAR", false));
    EXPECT_EQ(ModGlobal::getLastPaymentID(), 42);

    RecordingEngine::script().failures.insert("processPaymentForOrder", {240, "Zahlung fehlgeschlagen"});
    for (const char* mode : {"PayOrder", "PayAccount", "PayOrderOnDesk"}) {
        int revealed = 0;
        prompter->answer(Answer::Ok);
        EXPECT_FALSE(modDataAccess::dbProcessPaymentForOrder(ORDER_PAID, payment, 5, "BAR", false, mode, {}, [&] { ++revealed; }));
        EXPECT_EQ(revealed, QLatin1String(mode) == QLatin1String("PayOrder") ? 1 : 0) << mode;
        EXPECT_EQ(prompter->lastQuestion().text, QStringLiteral("Zahlung fehlgeschlagen"));
    }
    EXPECT_EQ(ModGlobal::getLastPaymentID(), 42);
}

// A work-time entry whose start failed may have been stored all the same (its answer lost): the next start ends it
// at its start, as it ends the entry of a killed counter, instead of leaving it open for good.
TEST_F(DataAccessTest, AWorkTimeStartThatFailedIsEndedAtItsStartByTheNextOne)
{
    RecordingEngine::script().failures.insert("setEmployeeLogDateStart", {1, "the answer of the COMMIT"});
    EXPECT_THROW(modDataAccess::dbSetEmployeeLogDateStart(22, "14.03.2026 12:00:00"), std::exception);
    RecordingEngine::script().failures.clear();
    RecordingEngine::script().calls.clear();
    modDataAccess::dbSetEmployeeLogDateStart(22, "14.03.2026 12:05:00");
    ASSERT_EQ(RecordingEngine::script().methods(),
        (QStringList{"setEmployeeLogDateEnd", "setEmployeeLogDateStart"}));
    const QVariantList ended = RecordingEngine::script().calls[0].args;
    ASSERT_EQ(ended.size(), 4);
    EXPECT_EQ(ended[1].toInt(), 22);
    // The first try's start, in the form kept (ISO where the locale's form was read), ended at itself.
    EXPECT_TRUE(ended[2].toString() == "2026-03-14T12:00:00" || ended[2].toString() == "14.03.2026 12:00:00")
        << ended[2].toString().toStdString();
    EXPECT_EQ(ended[3], ended[2]);
}

// A failed list read ends the list command that made it, once its message is shown; the same read made by any
// other caller gives its empty result and lets it go on.
TEST_F(DataAccessTest, AFailedListReadEndsOnlyTheListCommandThatMadeIt)
{
    using Failure = modDataAccess::ReadFailure;
    struct Read {
        const char* method;
        std::function<void(Failure)> read;
        QString shown;
    };
    const QString refused = QStringLiteral("nein");
    const std::vector<Read> reads = {
        {"getUsers", [](Failure f) { ResultTable rs; modDataAccess::dbGetUsers(rs, f); }, refused},
        {"getAccounts", [](Failure f) { ResultTable rs; modDataAccess::dbGetAllAccounts(rs, {}, f); }, refused},
        {"getUserByID", [](Failure f) { modDataAccess::dbGetFoundUser(11, f); }, refused},
        {"getNotPayedOrders", [](Failure f) { ResultTable rs; modDataAccess::dbGetNotPayedOrders(rs, 11, f); },
            modDataAccess::unknownErrorText()},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.method);
        RecordingEngine::script() = {};
        RecordingEngine::script().failures.insert(QLatin1String(r.method), {70, refused});
        renew();
        prompter->answer(Answer::Ok).answer(Answer::Ok);
        EXPECT_NO_THROW(r.read(Failure::GivesEmpty));
        QString ended;
        try {
            r.read(Failure::EndsCommand);
        } catch (const modDataAccess::ReadShown& shown) {
            ended = shown.text;
        }
        EXPECT_EQ(ended, r.shown);
        ASSERT_EQ(prompter->questions().size(), 2);
        EXPECT_EQ(prompter->lastQuestion().text, r.shown);
    }
}

TEST_F(DataAccessTest, AFailedRecordsetReadLeavesTheCallersRecordsetEmpty)
{
    ResultTable rs({"ID"}, {{1}});
    RecordingEngine::script().failures.insert("getUsers", {70, "nein"});
    prompter->answer(Answer::Ok);
    modDataAccess::dbGetUsers(rs);
    EXPECT_EQ(rs.rowCount(), 0);
}

} // namespace
} // namespace cafe::admin
