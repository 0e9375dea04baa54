/*
 * Checks that the five searches of the data access ask for the user's rights before they reach the
 * engine, and what they hand back. The table in searches() pairs each search with the engine
 * method it must call, and the main test runs it once for each security level. An empty optional
 * means refused or failed, while an empty list means that the search ran and found nothing.
 */
#include "RecordingEngine.h"

#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "engine/Registration.h"
#include "testsupport/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace cafe::admin {
namespace {

using test::RecordingEngine;

// One search: a label for the failure trace, the call itself, and the engine method under which
// its result is scripted and its call is recorded.
struct Search {
    const char* name;
    std::function<std::optional<QStringList>(modDataAccess&)> run;
    const char* method;
};

// The order matters, since the test matches each entry by index with the "allowed" list of a
// level. A new search needs a new value in every case there.
const QList<Search>& searches()
{
    static const QList<Search> list = {
        {"users", [](modDataAccess& data) { return data.dbSearchUsers("Berg", "Anna"); }, "getUserByFirstAndLastName"},
        {"accounts", [](modDataAccess& data) { return data.dbSearchAccounts("gast"); }, "getAccountByUserName"},
        {"employees", [](modDataAccess& data) { return data.dbSearchEmployees("Berg", ""); }, "getEmployeesByFirstAndLastName"},
        {"computers", [](modDataAccess& data) { return data.dbSearchComputers("PC"); }, "getComputersByComputerName"},
        {"prefixes", [](modDataAccess& data) { return data.dbSearchPhoneNumbers("0049", ""); }, "searchPhoneInfo"},
    };
    return list;
}

class SearchGateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KolmDataEngine::registerClasses(); // the real table of rights
        RecordingEngine::install();
        ModGlobal::clear();
        ModGlobal::setDataBasePath(QStringLiteral("/srv/cafe/Cafe.db"));
    }
    cafe::test::ScriptedPrompter prompter;
    modDataAccess data{prompter};
};

// Which searches each level may run: the searches read with the rights of the lists they stand for.
TEST_F(SearchGateTest, EachSearchAsksTheRightToReadItsKind)
{
    struct Case {
        int level;
        QList<bool> allowed; // users, accounts, employees, computers, prefixes
    };
    const QList<Case> cases = {
        {0, {true, true, true, true, true}},
        {2, {true, true, true, true, true}},
        {4, {true, true, false, true, true}},
        {16, {true, true, false, true, true}},
        {32, {false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < searches().size(); ++i) {
            const Search& s = searches().at(i);
            SCOPED_TRACE(std::to_string(c.level) + " " + s.name);
            // These two hide the fixture's prompter and data, so each combination starts with no
            // questions or answers left from the one before.
            cafe::test::ScriptedPrompter local;
            modDataAccess data(local);
            ModGlobal::setLoggedInSecurityLevel(c.level);
            // Clears the calls and results of the previous round. Without this, methods() would
            // list more than the one call expected below.
            RecordingEngine::script() = {};
            RecordingEngine::script().results.insert(QLatin1String(s.method), QStringList{QStringLiteral("7")});
            // The answer is queued only where a box must appear. An unexpected box in an allowed
            // search would show up in the check that no questions were asked.
            if (!c.allowed.at(i))
                local.answer(Answer::Ok);

            const std::optional<QStringList> found = s.run(data);

            if (c.allowed.at(i)) {
                ASSERT_TRUE(found.has_value());
                EXPECT_EQ(*found, QStringList{QStringLiteral("7")});
                EXPECT_EQ(RecordingEngine::script().methods(), QStringList{QLatin1String(s.method)});
                EXPECT_TRUE(local.questions().isEmpty());
            } else {
                // Refused: nothing read, nothing handed to the grid, error 30's text as a critical box.
                EXPECT_FALSE(found.has_value());
                EXPECT_TRUE(RecordingEngine::script().methods().isEmpty());
                ASSERT_EQ(local.questions().size(), 1);
                EXPECT_EQ(local.lastQuestion().text, modGeneral::actionDeniedText());
                EXPECT_EQ(local.lastQuestion().icon, Icon::Critical);
            }
            // Holds on both paths: no engine object may outlive the search, whether it ran or was
            // refused.
            EXPECT_EQ(RecordingEngine::script().liveObjects, 0);
            local.expectEmpty();
        }
    }
}

TEST_F(SearchGateTest, AFailedSearchHandsTheGridNothing)
{
    ModGlobal::setLoggedInSecurityLevel(0);
    // The level allows this search, so the empty optional comes from the engine's error, whose
    // text reaches the user unchanged.
    RecordingEngine::script().failures.insert(QStringLiteral("getUserByFirstAndLastName"),
        {3001, QStringLiteral("Die Datenbank ist nicht erreichbar.")});
    prompter.answer(Answer::Ok);

    EXPECT_FALSE(data.dbSearchUsers("Berg", "").has_value());
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Die Datenbank ist nicht erreichbar."));
    prompter.expectEmpty();
}

TEST_F(SearchGateTest, AnEmptyResultIsAResult)
{
    ModGlobal::setLoggedInSecurityLevel(0);
    // An empty list must not be turned into an empty optional, or the caller could not tell
    // "nothing found" from a failure.
    RecordingEngine::script().results.insert(QStringLiteral("getAccountByUserName"), QStringList{});
    const auto found = data.dbSearchAccounts("niemand");
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->isEmpty());
}

} // namespace
} // namespace cafe::admin
