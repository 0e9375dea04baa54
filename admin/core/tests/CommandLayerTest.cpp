/*
 * These tests run the read commands of modGeneral with the real table of rights, while a scripted
 * engine, a recording renderer set and an answering prompter take the place of the outside world.
 * A command checks its right, sets texts on its list window, reads through the engine and hands
 * the rows to a renderer. Each stage leaves a trace in the fixture, and the tests compare those
 * traces. The recordings pile up across commands, so loops clear them before each run. The
 * security level is static state in ModGlobal, so each test sets it before running a command.
 */
#include "CounterMainSupport.h"
#include "RecordingEngine.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/Renderers.h"
#include "admin/core/StatusPanel.h"
#include "testsupport/LocaleGuard.h"
#include "admin/core/modGeneral.h"
#include "common/RecordString.h"
#include "engine/Registration.h"
#include "testsupport/ManualClock.h"

#include <gtest/gtest.h>

#include <set>

namespace cafe::admin {
namespace {

using test::RecordingEngine;

// What a renderer saw of its window when it was called.
struct RenderCall {
    QString renderer;
    // The three window texts stay empty when the window was not loaded at render time, which looks
    // the same as a loaded window without texts.
    QString caption;
    QString context;
    QString action;
    // The number of table rows or records handed over. The two fillers without a list give fixed
    // values: 1 for the client configuration and 0 for the application configuration.
    int rows = -1;
    // Further arguments of the renderer in the order received, such as user and then computer for
    // an order detail.
    QStringList args;
};

// Draws nothing. Every override reports its name, its form and its row count to note(), so a test
// can see which renderer a command chose and what state the window had just then.
class RecordingRenderers final : public Renderers {
public:
    explicit RecordingRenderers(ListWindows& windows) : m_windows(windows) {}
    std::vector<RenderCall> calls;
    // A test sets this to Failed to play a filling that did not work; the other fillers report
    // Filled every time.
    FillOutcome appConfigOutcome = FillOutcome::Filled;

    // The row count has to be taken before the table is emptied, or every call would record 0
    // rows. Accounts and users are the two renderers here that leave the caller's table empty.
    void renderAccounts(ResultTable& t) override { note("renderAccounts", "frmAccounts", t.rowCount()); t = {}; }
    void renderUsers(ResultTable& t) override { note("renderUsers", "frmUsers", t.rowCount()); t = {}; }
    void renderGeneralLog(ResultTable& t, const QString& view) override
    {
        note("renderGeneralLog", "frmGeneralLog", t.rowCount(), {view});
    }
    void renderOrders(ResultTable& t) override { note("renderOrders", "frmOrders", t.rowCount()); }
    void renderPayments(const QStringList& r) override { note("renderPayments", "frmPayments", int(r.size())); }
    void renderStockItems(const QStringList& r) override { note("renderStockItems", "frmStockItems", int(r.size())); }
    void renderPaymentForms(const QStringList& r) override
    {
        note("renderPaymentForms", "frmPaymentForms", int(r.size()));
    }
    void renderEmployees(const QStringList& r) override { note("renderEmployees", "frmEmployees", int(r.size())); }
    void renderEmployeeLog(const QStringList& r) override
    {
        note("renderEmployeeLog", "frmEmployeeLog", int(r.size()));
    }
    void renderComputers(const QStringList& r) override { note("renderComputers", "frmComputers", int(r.size())); }
    void renderApplications(const QStringList& r) override
    {
        note("renderApplications", "frmApplications", int(r.size()));
    }
    void renderPhoneNumbers(const QStringList& r) override
    {
        note("renderPhoneNumbers", "frmPhoneNumbers", int(r.size()));
    }
    void renderScreenSaverSites(const QStringList& r) override
    {
        note("renderScreenSaverSites", "frmScreenSaver", int(r.size()));
    }
    void renderOrderDetail(const QStringList& r, const QString& user, const QString& computer) override
    {
        note("renderOrderDetail", "frmOrderDetail", int(r.size()), {user, computer});
    }
    void renderProgressiveRate(const QStringList& r) override
    {
        note("renderProgressiveRate", "frmProgressiveRate", int(r.size()));
    }
    FillOutcome fillSpecialOffer(const QStringList& r) override
    {
        note("fillSpecialOffer", "frmSpecialOffer", int(r.size()));
        return FillOutcome::Filled;
    }
    FillOutcome fillClientConfig(const QString& c) override
    {
        note("fillClientConfig", "frmClientConfig", 1, {c});
        return FillOutcome::Filled;
    }
    FillOutcome fillReportingPackages(const QStringList& r) override
    {
        note("fillReportingPackages", "frmReportingPackages", int(r.size()));
        return FillOutcome::Filled;
    }
    FillOutcome fillAppConfig() override
    {
        note("fillAppConfig", "frmAppConfig", 0);
        return appConfigOutcome;
    }

private:
    // Reads the window's texts at the moment of rendering. Comparing them with the texts after the
    // command shows whether a text was set before or after the rows were drawn.
    void note(const char* renderer, const char* form, int rows, QStringList args = {})
    {
        RenderCall call{QString::fromLatin1(renderer), {}, {}, {}, rows, args};
        // The window is only looked up. A command without a loaded window is still recorded, just
        // with empty texts.
        if (ListWindow* w = m_windows.find(QString::fromLatin1(form))) {
            call.caption = w->caption();
            call.context = w->getContext();
            call.action = w->getAction();
        }
        calls.push_back(call);
    }
    // Held by reference, so the window collection has to outlive the renderers. The fixture
    // declares it first for that reason.
    ListWindows& m_windows;
};

// Does nothing; it is here because the progress window needs a status panel to be built with.
class Panels final : public StatusPanel {
public:
    void setPanelText(int, const QString&) override {}
    QString panelText(int) const override { return {}; }
};

// Members are built in the order they are declared, and several hold on to earlier ones: data
// takes the prompter, progress takes clock and panels, services takes nearly all of them, and
// general takes services. Moving one above something it depends on would hand out an object that
// is not built yet.
class CommandLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KolmDataEngine::registerClasses(); // the real table of rights
        // Installed after the real classes, so the rights stay real while the reads are recorded
        // and answered from a script.
        RecordingEngine::install();
    }

    test::CounterState state;
    cafe::test::ManualClock clock;
    test::AnsweringPrompter prompter;
    modDataAccess data{prompter};
    Panels panels;
    ListWindows windows;
    ProgressWindow progress{clock, panels};
    RecordingRenderers renderers{windows};
    // Each switch of the wait pointer in order, true for on and false for off. A command that
    // turns it on and back off once leaves {true, false}.
    std::vector<bool> pointer;
    // Names of the forms that a command asked to show as a dialog; nothing is opened.
    QStringList dialogs;
    CommandServices services{prompter, data, renderers, windows, progress, [this](bool on) { pointer.push_back(on); },
        [this](const QString& form) { dialogs << form; }};
    modGeneral general{services};
};

// A read command run on the commands under test.
using ShowCommand = std::function<void(modGeneral&)>;

// One row of the expectation table. The allowed levels decide which half of the checks applies,
// and the texts are those the window carries once the command has returned.
struct CommandCase {
    const char* name;
    ShowCommand run;
    // The security levels at which the command may run; at any other tested level it has to be
    // refused.
    std::set<int> allowed;
    const char* renderer;
    const char* form;    // the window whose texts the command sets; empty for none
    const char* caption; // after the command
    const char* context;
    const char* action;
};

// A lower number carries more rights: level 0 is in each set, while 32 appears only in this one.
const std::set<int> everyLevel{0, 2, 4, 8, 16, 32};
const std::set<int> upTo16{0, 2, 4, 8, 16};
const std::set<int> upTo2{0, 2};

std::vector<CommandCase> commands()
{
    using M = modGeneral;
    // Commands that take arguments are wrapped in lambdas so that all rows fit one call signature;
    // the others are plain member pointers. Rows with an empty form skip the window checks, even
    // where the command does render something. The reporting packages have the narrowest set,
    // level 0 alone.
    return {
        {"showIpCallLog", &M::showIpCallLog, everyLevel, "renderGeneralLog", "", "", "", ""},
        {"showComputerLog", &M::showComputerLog, everyLevel, "renderGeneralLog", "", "", "", ""},
        {"showFreeAccounts", [](M& g) { g.showFreeAccounts(QStringLiteral("AssignAccount")); }, upTo16,
            "renderAccounts", "frmAccounts", "Freie Accounts", "Freie Accounts", "AssignAccount"},
        {"showAllAccounts", &M::showAllAccounts, upTo16, "renderAccounts", "frmAccounts", "Alle Accounts",
            "Alle Accounts", ""},
        {"showExpiredGuestAccounts", &M::showExpiredGuestAccounts, upTo16, "renderAccounts", "frmAccounts",
            "Abgelaufene Gastaccounts", "Abgelaufene Gastaccounts", ""},
        {"showExpiredCustomerAccounts", &M::showExpiredCustomerAccounts, upTo16, "renderAccounts", "frmAccounts",
            "Abgelaufene Stammkunden Accounts", "Abgelaufene Stammkunden Accounts", ""},
        {"showCustomerAccounts", &M::showCustomerAccounts, upTo16, "renderAccounts", "frmAccounts",
            "Alle Stammkunden Accounts", "Alle Stammkunden Accounts", ""},
        {"showBalanceAccounts", &M::showBalanceAccounts, upTo16, "renderAccounts", "frmAccounts",
            "Alle auszugleichenden Accounts bei nächstem KolmBalance Start",
            "Alle auszugleichenden Accounts bei nächstem KolmBalance Start", ""},
        {"showLoggedInUsers", &M::showLoggedInUsers, upTo16, "renderAccounts", "frmAccounts", "Eingeloggte User",
            "Eingeloggte User", ""},
        {"showFoundAccounts", &M::showFoundAccounts, upTo16, "renderAccounts", "frmAccounts", "Gefundene Accounts",
            "Gefundene Accounts", ""},
        {"showAllUsers", &M::showAllUsers, upTo16, "renderUsers", "frmUsers", "Alle Users", "Alle Users", ""},
        {"showBalanceUsers", &M::showBalanceUsers, upTo16, "renderUsers", "frmUsers",
            "Alle auszugleichenden Accounts bei nächstem KolmBalance Start",
            "Alle auszugleichenden Accounts bei nächstem KolmBalance Start", ""},
        {"showUsersWithNoAccount", &M::showUsersWithNoAccount, upTo16, "renderUsers", "frmUsers", "Users ohne Account",
            "Users ohne Account", ""},
        {"showFoundUsers", &M::showFoundUsers, upTo16, "renderUsers", "frmUsers", "Gefundene User", "Gefundene User",
            ""},
        {"showUserPayments", &M::showUserPayments, upTo16, "renderPayments", "frmPayments", "Zahlungen für User", "",
            ""},
        {"showEmployeePayments", &M::showEmployeePayments, upTo16, "renderPayments", "frmPayments",
            "Zahlungen für Mitarbeiter", "", ""},
        {"showLastAccountPayments", &M::showLastAccountPayments, upTo16, "renderPayments", "frmPayments",
            "Letzte Account Buchungen aller Mitarbeiter", "", ""},
        {"showLastOrderPayments", &M::showLastOrderPayments, upTo16, "renderPayments", "frmPayments",
            "Letzte Buchungen für Bestellungen aller Mitarbeiter", "", ""},
        {"showStockItems", &M::showStockItems, upTo16, "renderStockItems", "frmStockItems", "Alle Waren", "",
            "ReadStockItem"},
        {"showPaymentForms", &M::showPaymentForms, upTo16, "renderPaymentForms", "frmPaymentForms",
            "Alle Zahlungsarten", "", "ReadPaymentForm"},
        {"showAllEmployees", &M::showAllEmployees, upTo2, "renderEmployees", "frmEmployees", "Alle Mitarbeiter",
            "Alle Mitarbeiter", ""},
        {"showFoundEmployees", &M::showFoundEmployees, upTo2, "renderEmployees", "frmEmployees",
            "Gefundene Mitarbeiter", "Gefundene Mitarbeiter", ""},
        {"showEmployeeLog", &M::showEmployeeLog, upTo2, "renderEmployeeLog", "frmEmployeeLog",
            "Log für alle Mitarbeiter", "", "ReadEmployeeLog"},
        {"showAllComputers", &M::showAllComputers, upTo16, "renderComputers", "frmComputers", "Alle Computer",
            "Alle Computer", ""},
        {"showFoundComputers", &M::showFoundComputers, upTo16, "renderComputers", "frmComputers",
            "Gefundene Computer", "Gefundene Computer", ""},
        {"showApplications", &M::showApplications, upTo16, "renderApplications", "frmApplications",
            "Alle Applikationen für ausgewählten Computer", "", ""},
        {"showPhoneNumbers", &M::showPhoneNumbers, everyLevel, "renderPhoneNumbers", "frmPhoneNumbers", "Vorwahlen",
            "Alle Vorwahlen", ""},
        {"showScreenSaverSites", &M::showScreenSaverSites, upTo2, "renderScreenSaverSites", "frmScreenSaver",
            "Alle Screensaver Seiten", "Alle Screensaver Seiten", ""},
        {"showOpenOrders", &M::showOpenOrders, upTo16, "renderOrders", "frmOrders", "Alle offenen Bestellungen", "",
            "ViewOpenOrders"},
        {"showAllOrders", &M::showAllOrders, upTo16, "renderOrders", "frmOrders", "Alle Bestellungen", "",
            "ViewAllOrders"},
        {"showNotPayedOrders", &M::showNotPayedOrders, upTo16, "renderOrders", "frmOrders",
            "Nicht bezahlte Bestellungen", "", "ViewNotPayedOrders"},
        {"showOrderDetail", [](M& g) { g.showOrderDetail(0, QStringLiteral("Muster Max"), QStringLiteral("PC01")); },
            upTo16, "renderOrderDetail", "frmOrderDetail", "", "", "ReadOrder"},
        {"showProgressiveRate", &M::showProgressiveRate, upTo2, "renderProgressiveRate", "", "", "", ""},
        {"showSpecialOffers", &M::showSpecialOffers, everyLevel, "fillSpecialOffer", "", "", "", ""},
        {"showClientConfiguration", &M::showClientConfiguration, everyLevel, "fillClientConfig", "", "", "", ""},
        {"showReportingPackages", &M::showReportingPackages, {0}, "fillReportingPackages", "", "", "", ""},
    };
}

TEST_F(CommandLayerTest, EveryReadCommandAtEveryLevel)
{
    const auto table = commands();
    // Guards the table against a row that is lost or added unnoticed. With 36 commands and six
    // levels the loops below make 216 runs.
    ASSERT_EQ(table.size(), 36u);
    for (const CommandCase& c : table) {
        for (int level : {0, 2, 4, 8, 16, 32}) {
            SCOPED_TRACE(QStringLiteral("%1 at level %2").arg(QLatin1String(c.name)).arg(level).toStdString());
            ModGlobal::setLoggedInSecurityLevel(level);
            // A window left from the run before would still carry its texts, so a command that
            // sets none could pass. The check that a refused command loads no window also needs
            // this clean start.
            for (const char* form : {"frmAccounts", "frmUsers", "frmPayments", "frmStockItems", "frmPaymentForms",
                     "frmEmployees", "frmEmployeeLog", "frmComputers", "frmApplications", "frmPhoneNumbers",
                     "frmScreenSaver", "frmOrders", "frmOrderDetail", "frmGeneralLog"})
                windows.unload(QString::fromLatin1(form));
            // The checks below expect exactly one renderer call or one message, so the recordings
            // have to cover this run alone.
            renderers.calls.clear();
            prompter.asked.clear();
            RecordingEngine::script().calls.clear();
            pointer.clear();

            c.run(general);

            const bool allowed = c.allowed.count(level) != 0;
            if (!allowed) {
                // Stops the test when the count is wrong, because the next lines index the first
                // entry.
                ASSERT_EQ(prompter.asked.size(), 1u);
                EXPECT_EQ(prompter.asked[0].text, modGeneral::actionDeniedText());
                EXPECT_EQ(prompter.asked[0].icon, Icon::Critical);
                // A refusal has to come before any work: no renderer, no recorded engine call and
                // no window.
                EXPECT_TRUE(renderers.calls.empty());
                EXPECT_TRUE(RecordingEngine::script().calls.empty());
                // Tests the first character, so an empty form name counts as false.
                if (*c.form) {
                    EXPECT_FALSE(windows.isLoaded(QString::fromUtf8(c.form)));
                }
                continue;
            }
            // On failure the texts of the unexpected messages are printed, joined by a bar, since
            // they usually name the cause.
            EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(QLatin1Char('|')).toStdString();
            ASSERT_EQ(renderers.calls.size(), 1u);
            EXPECT_EQ(renderers.calls[0].renderer, QString::fromLatin1(c.renderer));
            if (*c.form) {
                ListWindow* w = windows.find(QString::fromUtf8(c.form));
                ASSERT_NE(w, nullptr);
                // The captions contain umlauts, which take two bytes each in UTF-8. Read as
                // Latin-1, the ä in "nächstem" would become two characters and the comparison
                // would fail.
                EXPECT_EQ(w->caption(), QString::fromUtf8(c.caption));
                EXPECT_EQ(w->getContext(), QString::fromUtf8(c.context));
                EXPECT_EQ(w->getAction(), QString::fromUtf8(c.action));
            }
            // The engine objects a command created have to be released by the time it returns.
            EXPECT_EQ(RecordingEngine::script().liveObjects, 0);
        }
    }
}

// The main table checks texts after a command; this test checks them as the renderer sees them. A
// value that is empty here but filled there is set only after rendering.
TEST_F(CommandLayerTest, TheViewTextsAreSetBeforeTheReadAndTheModesAtTheirMoments)
{
    ModGlobal::setLoggedInSecurityLevel(0);
    struct Case {
        ShowCommand run;
        const char* captionAtRender;
        const char* actionAtRender;
    };
    // Two of the order lists render with an empty action and get it afterwards, while the unpaid
    // orders have "ViewNotPayedOrders" in place already. The payment forms render without a
    // caption, though the command leaves "Alle Zahlungsarten" behind. The employee log has both
    // texts before it renders.
    for (const Case& c : {Case{&modGeneral::showAllAccounts, "Alle Accounts", ""},
             Case{[](modGeneral& g) { g.showFreeAccounts(QStringLiteral("ReadAccount")); }, "Freie Accounts", ""},
             Case{&modGeneral::showOpenOrders, "Alle offenen Bestellungen", ""},
             Case{&modGeneral::showAllOrders, "Alle Bestellungen", ""},
             Case{&modGeneral::showNotPayedOrders, "Nicht bezahlte Bestellungen", "ViewNotPayedOrders"},
             Case{&modGeneral::showPaymentForms, "", ""},
             Case{&modGeneral::showEmployeeLog, "Log für alle Mitarbeiter", "ReadEmployeeLog"}}) {
        SCOPED_TRACE(c.captionAtRender);
        // Several cases share a window. Without unloading, the action that the open orders set at
        // their end could still be there when all orders render, and the expected empty text would
        // not be met.
        windows.unload(QStringLiteral("frmAccounts"));
        windows.unload(QStringLiteral("frmOrders"));
        windows.unload(QStringLiteral("frmPaymentForms"));
        windows.unload(QStringLiteral("frmEmployeeLog"));
        renderers.calls.clear();
        c.run(general);
        ASSERT_EQ(renderers.calls.size(), 1u);
        EXPECT_EQ(renderers.calls[0].caption, QString::fromUtf8(c.captionAtRender));
        EXPECT_EQ(renderers.calls[0].action, QString::fromUtf8(c.actionAtRender));
    }
}

TEST_F(CommandLayerTest, TheReadsUseTheirEngineOperations)
{
    ModGlobal::setLoggedInSecurityLevel(0);
    // Gives the fourth argument of the first recorded getAccounts call, which is the list's mode.
    // With no such call it gives -1, which matches none of the expected modes and so fails the
    // comparison.
    auto modeOf = [] {
        for (const auto& call : RecordingEngine::script().calls)
            if (call.method == QLatin1String("getAccounts"))
                return call.args.at(3).toInt();
        return -1;
    };
    struct Case {
        ShowCommand run;
        int mode;
    };
    // The account lists share one engine method and differ in this number, so a wrong mode would
    // show the wrong accounts under a correct caption.
    for (const Case& c : {Case{&modGeneral::showAllAccounts, 0},
             Case{[](modGeneral& g) { g.showFreeAccounts(QStringLiteral("ReadAccount")); }, 1},
             Case{&modGeneral::showLoggedInUsers, 3}, Case{&modGeneral::showExpiredGuestAccounts, 4},
             Case{&modGeneral::showExpiredCustomerAccounts, 5}, Case{&modGeneral::showCustomerAccounts, 6}}) {
        SCOPED_TRACE(c.mode);
        // Needed because modeOf stops at the first match: without clearing, each later case would
        // read mode 0 from the first one.
        RecordingEngine::script().calls.clear();
        c.run(general);
        EXPECT_EQ(modeOf(), c.mode);
    }
}

// This command decides by the level alone. The test proves it by counting how often a permission
// object or an engine object is created.
TEST_F(CommandLayerTest, ShowAppConfigAsksNoEngine)
{
    int created = 0;
    // Replaces the real permission class with a factory that counts and returns null. The lambda
    // refers to a local variable, so it must not stay registered after the test ends.
    ObjectFactory::registerClass(modGeneral::securityProgId(), [&] {
        ++created;
        return std::unique_ptr<EngineObject>();
    });
    // Odd, negative and in-between levels count as 32.
    for (int level : {0, 2, 4, 8, 16, 32, 1, 3, -1, -2}) {
        // Ten levels run, and two of them open the dialog. Level 1 lies between the allowed 0 and
        // 2 but counts as 32, so it is refused.
        SCOPED_TRACE(level);
        ModGlobal::setLoggedInSecurityLevel(level);
        dialogs.clear();
        prompter.asked.clear();
        general.showAppConfig();
        if (level == 0 || level == 2) {
            EXPECT_EQ(dialogs, QStringList{QStringLiteral("frmAppConfig")});
            EXPECT_TRUE(prompter.asked.empty());
        } else {
            EXPECT_TRUE(dialogs.isEmpty());
            EXPECT_EQ(prompter.texts(), QStringList{modGeneral::actionDeniedText()});
        }
    }
    // Checked once after the loop, so it covers the allowed and the refused levels together.
    EXPECT_EQ(created, 0);
    EXPECT_EQ(RecordingEngine::script().created, 0);

    // A filling that failed shows no dialog.
    ModGlobal::setLoggedInSecurityLevel(0);
    dialogs.clear();
    // Level 0 has the right, so the failed filling is the only reason left for the dialog to stay
    // away.
    renderers.appConfigOutcome = FillOutcome::Failed;
    general.showAppConfig();
    EXPECT_TRUE(dialogs.isEmpty());
    // Puts the real permission class back and so drops the factory that refers to the local
    // counter.
    KolmDataEngine::registerClasses();
}

// The pointer has to be given back after success, refusal and a failed read alike, or the counter
// would be left with an hourglass.
TEST_F(CommandLayerTest, TheUserViewsRestoreThePointerOnEveryPath)
{
    struct Case {
        const char* what;
        int level;
        bool readFails;
    };
    for (const Case& c : {Case{"allowed", 0, false}, Case{"refused", 32, false}, Case{"read fails", 0, true}}) {
        // Three situations with four views each make twelve runs. All four members have the same
        // signature, so a plain list of member pointers is enough.
        for (auto run : {&modGeneral::showAllUsers, &modGeneral::showBalanceUsers, &modGeneral::showUsersWithNoAccount,
                 &modGeneral::showFoundUsers}) {
            SCOPED_TRACE(c.what);
            ModGlobal::setLoggedInSecurityLevel(c.level);
            // Scripted failures stay until they are removed, so each run starts without any and
            // adds its own.
            RecordingEngine::script().failures.clear();
            if (c.readFails)
                for (const char* m : {"getUsers", "getBalanceUsers", "getUsersWithNoAccount", "getUserByID"})
                    RecordingEngine::script().failures.insert(QString::fromLatin1(m), {100, QStringLiteral("x")});
            pointer.clear();
            (general.*run)();
            // Even a refused command has to have touched the pointer, so it is switched on before
            // the right is checked. Only the first and last switch are compared, which leaves room
            // for further switches in between.
            ASSERT_FALSE(pointer.empty());
            EXPECT_TRUE(pointer.front());
            EXPECT_FALSE(pointer.back());
        }
    }
}

// The long lists hold the counter's pointer while their read waits, and give it back when it fails.
TEST_F(CommandLayerTest, TheLongListsShowTheCountersHourglassWhileTheyRead)
{
    ModGlobal::setLoggedInSecurityLevel(0);
    for (const bool readFails : {false, true}) {
        // The element type is spelled out because the list mixes member pointers with a lambda,
        // and no common type could be deduced from them.
        for (const ShowCommand& run : std::initializer_list<ShowCommand>{&modGeneral::showIpCallLog,
                 &modGeneral::showComputerLog, &modGeneral::showAllAccounts, &modGeneral::showExpiredGuestAccounts,
                 &modGeneral::showExpiredCustomerAccounts, &modGeneral::showCustomerAccounts,
                 &modGeneral::showBalanceAccounts, &modGeneral::showLoggedInUsers,
                 [](modGeneral& g) { g.showFreeAccounts(QStringLiteral("ReadAccount")); }}) {
            SCOPED_TRACE(readFails ? "read fails" : "read answers");
            RecordingEngine::script().failures.clear();
            if (readFails)
                for (const char* m : {"getAccounts", "getIPCallLog", "getComputerLog"})
                    RecordingEngine::script().failures.insert(QString::fromLatin1(m), {100, QStringLiteral("x")});
            pointer.clear();
            run(general);
            // Stricter than the test of the user views: exactly one switch on and one off, whether
            // the read answers or fails.
            EXPECT_EQ(pointer, (std::vector<bool>{true, false}));
        }
    }
}

TEST_F(CommandLayerTest, AFailureToCreateThePermissionObjectIsShownAndStops)
{
    // A null object stands for a class that cannot be created. At level 0 the right would be
    // granted, so the box shown comes from the failed creation and not from a refusal.
    ObjectFactory::registerClass(modGeneral::securityProgId(), [] { return std::unique_ptr<EngineObject>(); });
    ModGlobal::setLoggedInSecurityLevel(0);
    general.showAllAccounts();
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].icon, Icon::Critical);
    // Without a permission object the command must not go on as if it were allowed: nothing is
    // rendered and no window is loaded.
    EXPECT_TRUE(renderers.calls.empty());
    EXPECT_FALSE(windows.isLoaded(QStringLiteral("frmAccounts")));
    KolmDataEngine::registerClasses();
}

// An employee ID of 0 stands for no selection. With ID 4 the caption speaks of the selected
// employee and deleting is off; with 0 it speaks of all employees and deleting is on.
TEST_F(CommandLayerTest, EmployeeLogCaptionAndDeleteButtonFollowTheSelection)
{
    ModGlobal::setLoggedInSecurityLevel(0);
    ModGlobal::setCurrentEmployeeID(4);
    general.showEmployeeLog();
    ListWindow* w = windows.find(QStringLiteral("frmEmployeeLog"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption(), QStringLiteral("Log für ausgewählten Mitarbeiter"));
    EXPECT_FALSE(w->isSwitchedOn(QStringLiteral("CmdDelete")));

    ModGlobal::setCurrentEmployeeID(0);
    general.showEmployeeLog();
    // The window is not looked up again, so the second command has to update the loaded one,
    // including switching the button back on.
    EXPECT_EQ(w->caption(), QStringLiteral("Log für alle Mitarbeiter"));
    EXPECT_TRUE(w->isSwitchedOn(QStringLiteral("CmdDelete")));
}

TEST_F(CommandLayerTest, FoundAccountsListTheOneAccountAndSwitchOffNew)
{
    ModGlobal::setLoggedInSecurityLevel(0);
    // The record has 18 fields read by position, so the empty ones have to stay in as
    // placeholders. Its numbers use a decimal comma, "12,5" and "0,05".
    const QString record = RecordString::join({QStringLiteral("12"), QString(), QStringLiteral("0"), QString(),
        QString(), QStringLiteral("frei1"), QStringLiteral("1"), QString(), QStringLiteral("FLAT"),
        QStringLiteral("12,5"), QString(), QStringLiteral("False"), QString(), QString(), QString(),
        QStringLiteral("True"), QStringLiteral("True"), QStringLiteral("0,05")});
    RecordingEngine::script().results.insert(QStringLiteral("getAccountByID"), QStringList{record});
    // Set before the command runs, so that the record's comma numbers are read under a locale that
    // writes them this way. The guard lasts to the end of the test.
    cafe::test::LocaleGuard locale("de_DE");
    general.showFoundAccounts();
    ASSERT_EQ(renderers.calls.size(), 1u);
    // One record from the engine has to arrive as one row.
    EXPECT_EQ(renderers.calls[0].rows, 1);
    EXPECT_FALSE(windows.window(QStringLiteral("frmAccounts")).isSwitchedOn(QStringLiteral("mnuAddNew")));
}

TEST_F(CommandLayerTest, AListCommandWaitsForTheRunningOne)
{
    ModGlobal::setLoggedInSecurityLevel(0);
    // The test takes the single progress window itself and so plays a list that is still loading.
    ASSERT_TRUE(progress.begin());
    general.showAllAccounts();
    EXPECT_TRUE(renderers.calls.empty());
    EXPECT_FALSE(windows.isLoaded(QStringLiteral("frmAccounts")));
    EXPECT_EQ(prompter.texts(), QStringList{ProgressWindow::busyText()});
    // Only the account read is ruled out, so other engine calls on the way to the refusal would
    // not fail the test.
    EXPECT_TRUE(RecordingEngine::script().methods().filter(QStringLiteral("getAccounts")).isEmpty());
    // Gives the progress window back, since begin() and end() belong together.
    progress.end();
}

TEST_F(CommandLayerTest, OrderDetailsTakeTheOrderOnlyFromTheOpenOrders)
{
    ModGlobal::setLoggedInSecurityLevel(0);
    // The fourth argument names the view the order was opened from; the main table calls the same
    // command without it.
    general.showOrderDetail(0, QStringLiteral("Muster Max"), QStringLiteral("PC01"),
        QStringLiteral("ViewOpenOrders"));
    // The details have to be read exactly once, so a missing read and a repeated one both fail.
    EXPECT_EQ(RecordingEngine::script().methods().count(QStringLiteral("getOrderDetailByOrderID")), 1);
    ASSERT_EQ(renderers.calls.size(), 1u);
    // User and computer have to reach the renderer unchanged and in this order.
    EXPECT_EQ(renderers.calls[0].args, (QStringList{QStringLiteral("Muster Max"), QStringLiteral("PC01")}));
}

} // namespace
} // namespace cafe::admin
