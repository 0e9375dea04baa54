/*
 * Checks which commands, in which order, a click on a menu entry, quick button or toolbar key
 * leads to, without running them. MainMenus is built on a recorder that logs each command as text,
 * a prompter that answers from queues, and a predicate that reads the fixture's lock flag. A test
 * clicks by name and compares the log with the expected list. Log, queues and recorded questions
 * outlive a click, so tests clear or refill them between steps. The final test looks up the
 * recorded names in a real CommandDispatch, which ties the menus to the commands that exist.
 */
#include "CounterMainSupport.h"

#include "admin/core/CommandDispatch.h"
#include "admin/core/MainMenus.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/tests/OperationsSupport.h"
#include "testsupport/LocaleGuard.h"

#include <gtest/gtest.h>

#include <functional>

namespace cafe::admin {
namespace {

// Logs a call as one string: without arguments the bare name, otherwise the arguments in brackets,
// so showSearch with User becomes "showSearch(User)". Arguments are joined by commas without
// quoting, so "2,5" and "3" read as "(2,5,3)".
class RecordingCommands final : public CounterCommands {
public:
    QStringList calls;
    void call(const QString& command, const QStringList& args) override
    {
        calls << (args.isEmpty() ? command : command + "(" + args.join(",") + ")");
    }
};

// Input boxes answered from a list.
class InputPrompter final : public Prompter {
public:
    std::vector<Question> asked;
    // Consumed from the front, one per question. Once the queue is empty a question gets its own
    // default answer, so a test that queues nothing still runs through.
    std::deque<Answer> answers;
    Answer ask(const Question& question) override
    {
        asked.push_back(question);
        if (answers.empty())
            return question.defaultAnswer();
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QString> askOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askFolder(const QString&, const QString&) override { return {}; }
    std::optional<quint32> askColor(const QString&, quint32) override { return {}; }
    // Queue for text boxes, apart from the one for buttons. A nullopt entry plays a box left
    // without text, and an exhausted queue gives the same; the default text is not used.
    std::deque<std::optional<QString>> inputs;
    QStringList labels;
    std::optional<QString> askText(const QString&, const QString& label, const QString&) override
    {
        // Logged before the queue is looked at, so a question with no prepared input still counts.
        labels << label;
        if (inputs.empty())
            return std::nullopt;
        auto a = inputs.front();
        inputs.pop_front();
        return a;
    }
};

class MainMenusTest : public ::testing::Test {
protected:
    // Clears the log first, so the result holds the commands of this click alone. The prompter is
    // left as it is: questions from earlier clicks stay in its lists.
    QStringList click(const QString& name)
    {
        commands.calls.clear();
        menus.menuClick(name);
        return commands.calls;
    }
    // Must come before the other members so that they are built under the German locale, where
    // "2,5" is a number with a decimal comma.
    cafe::test::LocaleGuard locale{"de_DE"};
    test::CounterState state;
    RecordingCommands commands;
    InputPrompter prompter;
    bool unlocked = true;
    // Declared last because it is built from the members above. The lambda reads the flag when it
    // is called, so a test can lock the menus after construction.
    MainMenus menus{commands, prompter, [this] { return unlocked; }};
};

TEST_F(MainMenusTest, EachMenuEntryAndQuickButtonRunsItsCommands)
{
    // The comparison is sensitive to order: the hourglass has to enclose the slow query, and the
    // current IDs have to be reset before addAccount runs. The last row shows that an unknown name
    // runs nothing and does not fail.
    const std::vector<std::pair<const char*, QStringList>> cases{
        {"MnuLockApplication", {"lockApplication"}},
        {"mnuExit", {"closeMainWindow"}},
        {"mnuNewUser", {"addUser"}},
        {"mnuCreateAutomaticGuest", {"addTouristAccount"}},
        {"mnuViewUserList", {"showAllUsers"}},
        {"mnuViewUserWithNoAccount", {"hourglassOn", "showUsersWithNoAccount", "hourglassOff"}},
        {"mnuNewAccount", {"resetCurrentAccountID", "resetCurrentUserID", "addAccount"}},
        {"mnuViewAccountsInUse", {"showLoggedInUsers"}},
        {"mnuViewExpiredAccounts", {"showExpiredGuestAccounts"}},
        {"mnuViewNotPayedOrders", {"clearCurrentUserID", "showNotPayedOrders"}},
        {"mnuGetMypayments", {"selectLoggedInEmployee", "showEmployeePayments"}},
        {"mnuSearchPhone", {"showSearch(Vorwahlen)"}},
        {"mnuReportTotalTurnover", {"reportTotalTurnOver"}},
        {"MnuReportComputerLog", {"showAllComputers"}},
        {"mnuReportsForUsers", {"showSearch(User)"}},
        {"mnuSetRate", {"showSetRate"}},
        {"mnuGeneralCafeInformation", {"editCafeInformation"}},
        {"mnuAbout", {"showAbout"}},
        {"cmdManageUser", {"showSearch(User)"}},
        {"cmdCreateTouristAccount", {"addTouristAccount"}},
        {"cmdNewOrder", {"addOrder"}},
        {"mnuNoSuchEntry", {}},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(click(QString::fromLatin1(name)), expected) << name;
    EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(MainMenusTest, EveryEntryOfTheMenuBarReachesSomething)
{
    // A std::function, because the lambda has to call itself by name to walk down the tree.
    // Entries with children are not clicked, just descended into.
    std::function<void(const MenuItem&)> visit = [&](const MenuItem& m) {
        if (m.children.empty()) {
            // A leaf passes if it ran a command or asked something, since the default answer may
            // well end the action before any command. The click stands first in the condition, so
            // the prompter's lists are read after it.
            EXPECT_FALSE(click(m.name).isEmpty() && prompter.asked.empty() && prompter.labels.isEmpty())
                << m.name.toStdString();
        }
        // Without clearing here, a question asked by one leaf would let the next leaf pass
        // although it does nothing.
        prompter.asked.clear();
        prompter.labels.clear();
        for (const MenuItem& c : m.children)
            visit(c);
    };
    for (const MenuItem& m : MainMenus::menuBar())
        visit(m);
    // Stricter than for the menu: a quick button has to run a command at once, a question would
    // not do.
    for (const QuickButton& b : MainMenus::quickButtons())
        EXPECT_FALSE(click(b.name).isEmpty());
}

TEST_F(MainMenusTest, TheFreeAccountsMenuAsksFirstTheToolbarDoesNot)
{
    prompter.answers = {Answer::No};
    EXPECT_TRUE(click("mnuViewFreeAccounts").isEmpty());
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, MainMenus::longOperationText());
    EXPECT_EQ(prompter.asked[0].icon, Icon::Exclamation);
    prompter.answers = {Answer::Yes};
    EXPECT_EQ(click("mnuViewFreeAccounts"), QStringList{"showFreeAccounts(ReadAccount)"});
    prompter.answers = {Answer::Yes};
    // The menu bar marks this entry as disabled, yet a click by name still runs it, once the
    // question is answered with Yes.
    EXPECT_EQ(click("mnuViewAllOrders"), QStringList({"hourglassOn", "showAllOrders", "hourglassOff"}));

    // Three questions have piled up by now. They are dropped so that the last check speaks for the
    // toolbar alone; the log is cleared by hand because click() is not used here.
    prompter.asked.clear();
    commands.calls.clear();
    menus.toolbarMenuClick("GeneralToolbar", "freeAccountList");
    EXPECT_EQ(commands.calls, QStringList{"showFreeAccounts(ReadAccount)"});
    EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(MainMenusTest, BatchAccountsAskNumberAndAmountAndSkipZero)
{
    struct Case {
        std::deque<std::optional<QString>> inputs;
        QStringList expected;
        int questions;
    };
    // Number first, then amount, but the command takes them the other way round: "3" and "2,5"
    // give "(2,5,3)". A zero, a text that is no number or a missing input ends the sequence at
    // that question, so "0" asks once and "3", "0" asks twice, both without a command.
    const std::vector<Case> cases{
        {{"3", "2,5"}, {"addRandomAccounts(2,5,3)"}, 2},
        {{"0"}, {}, 1},
        {{"3", "0"}, {}, 2},
        {{"abc"}, {}, 1},
        {{std::nullopt}, {}, 1},
    };
    for (const Case& c : cases) {
        // Replaces the whole queue, so an input left over from one case cannot shift the answers
        // of the next.
        prompter.inputs = c.inputs;
        prompter.labels.clear();
        EXPECT_EQ(click("mnuRandomAccounts"), c.expected);
        EXPECT_EQ(prompter.labels.size(), c.questions);
    }
    EXPECT_EQ(prompter.labels.value(0), "Number of Accounts to create");
}

TEST_F(MainMenusTest, ToolbarsCallCommandsOrTheirListWindowsMethods)
{
    struct Case {
        const char* bar;
        const char* key;
        bool menu;
        QStringList expected;
    };
    // The general toolbar yields plain commands, the others a method of their list window, such as
    // "frmUsers.editEntry". The flag picks between a drop-down entry and the button itself. An
    // unknown bar, an unknown key or a button without action yields an empty list.
    const std::vector<Case> cases{
        {"GeneralToolbar", "Accounts", false, {"showAllAccounts"}},
        {"GeneralToolbar", "Search", false, {"showSearch(User)"}},
        {"GeneralToolbar", "Lock", false, {"lockApplication"}},
        {"GeneralToolbar", "newAccount", true, {"resetCurrentAccountID", "resetCurrentUserID", "addAccount"}},
        {"GeneralToolbar", "notPayedOrders", true, {"clearCurrentUserID", "showNotPayedOrders"}},
        {"GeneralToolbar", "searchComputers", true, {"showSearch(Computer)"}},
        {"GeneralToolbar", "Nothing", false, {}},
        {"AccountToolbar", "Refresh", false, {"frmAccounts.refreshData"}},
        {"AccountToolbar", "Logout", false, {"frmAccounts.mnuLogoutSelected_Click"}},
        {"UserToolbar", "Edit", false, {"frmUsers.editEntry"}},
        {"UserToolbar", "Refresh", false, {"frmUsers.refreshData"}},
        {"UserToolbar", "assignAccount", true, {"frmUsers.mnuAssignAccount_Click"}},
        {"UserToolbar", "viewPayments", true, {"frmUsers.mnuViewPayments_Click"}},
        {"ManageToolbar", "Refresh", false, {"frmSearch.cmdSearch_Click"}},
        {"ManageToolbar", "New", false, {}},
        {"ManageToolbar", "ConvertTourist", false, {"frmSearch.mnuConvertTouristAccount_Click"}},
        {"ComputerToolBar", "New", false, {"frmComputers.mnuAddComputer_Click"}},
        {"ComputerToolBar", "newApplication", true, {"frmComputers.mnuAddNewApp_Click"}},
        {"StockToolbar", "Refresh", false, {"frmStockItems.cmdRefresh_Click"}},
        {"PhoneToolbar", "New", false, {"frmPhoneNumbers.mnuAddPrefix_Click"}},
        {"PhoneToolbar", "unknown", true, {}},
        {"NoToolbar", "New", false, {}},
    };
    for (const Case& c : cases) {
        commands.calls.clear();
        if (c.menu)
            menus.toolbarMenuClick(c.bar, c.key);
        else
            menus.toolbarButtonClick(c.bar, c.key);
        EXPECT_EQ(commands.calls, c.expected) << c.bar << " " << c.key;
    }
}

TEST_F(MainMenusTest, NothingReactsWhileLocked)
{
    // Switched after the menus were built, so this also shows that the lock is asked for at the
    // click.
    unlocked = false;
    EXPECT_TRUE(click("mnuNewUser").isEmpty());
    EXPECT_TRUE(click("cmdNewUser").isEmpty());
    menus.toolbarButtonClick("GeneralToolbar", "Accounts");
    menus.toolbarMenuClick("GeneralToolbar", "userList");
    menus.toolbarButtonClick("AccountToolbar", "New");
    EXPECT_TRUE(commands.calls.isEmpty());
}

TEST_F(MainMenusTest, TheDesignSwitchesOffTheDebugMenuAndTwoEntries)
{
    // Holds pointers into the menu tree, not copies, so they are good only as long as the tree is.
    // Looking up with at() throws for a missing name, which fails the test.
    std::map<QString, const MenuItem*> all;
    std::function<void(const MenuItem&)> visit = [&](const MenuItem& m) {
        all[m.name] = &m;
        for (const MenuItem& c : m.children)
            visit(c);
    };
    for (const MenuItem& m : MainMenus::menuBar())
        visit(m);
    EXPECT_FALSE(all.at("MnuDebug")->visible);
    EXPECT_TRUE(all.count("mnuRandomAccounts") && all.count("mnuCodeBuilder"));
    EXPECT_FALSE(all.at("mnuViewUsersLoggedIn")->enabled);
    EXPECT_FALSE(all.at("mnuViewAllOrders")->enabled);
    EXPECT_EQ(all.at("MnuLockApplication")->shortcut, "Ctrl+L");
    EXPECT_EQ(all.at("mnuViewAllCustomerAccounts")->caption, "Stammkunden");
    EXPECT_EQ(MainMenus::toolbars().size(), 11u);
}

TEST_F(MainMenusTest, TheDispatchKnowsEveryCommandTheMenusName)
{
    modDataAccess data{prompter};
    test::RecordingPanels panels;
    test::RecordedOperations operations(prompter, data, panels);
    test::QuietGeneral general(prompter, data, panels);
    CommandDispatch dispatch(operations.operations, general.general);
    // These names get an empty action by hand. Nothing is dispatched in this test, the names are
    // just looked up.
    for (const char* hook : {"lockApplication", "closeMainWindow", "hourglassOn", "hourglassOff", "printWareHouse",
             "checkStockQuantity", "showIpCallReport", "showCodeBuilder"})
        dispatch.setHook(QString::fromLatin1(hook), [] {});
    RecordingCommands names;
    MainMenus all(names, prompter);
    // Entries that ask first need a Yes, or their command would not be recorded and so not
    // checked.
    prompter.answers = {Answer::Yes, Answer::Yes};
    std::function<void(const MenuItem&)> visit = [&](const MenuItem& m) {
        all.menuClick(m.name);
        for (const MenuItem& c : m.children)
            visit(c);
    };
    for (const MenuItem& m : MainMenus::menuBar())
        visit(m);
    for (const Toolbar& t : MainMenus::toolbars())
        if (t.form.isEmpty())
            for (const ToolButton& b : t.buttons) {
                all.toolbarButtonClick(t.name, b.key);
                for (const auto& [key, text] : b.dropDown)
                    all.toolbarMenuClick(t.name, key);
            }
    for (QString call : names.calls) {
        // Cuts off the arguments: "showSearch(User)" is looked up as "showSearch".
        call = call.section('(', 0, 0);
        EXPECT_TRUE(dispatch.has(call)) << call.toStdString();
    }
}

} // namespace
} // namespace cafe::admin
