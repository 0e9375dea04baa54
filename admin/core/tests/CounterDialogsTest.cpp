/*
 * Drives the settings dialog, the cafe information dialog and the code builder without widgets,
 * and checks what reaches their controls, the settings store, a cafe database and the generated
 * text. Controls are read and written through a MapForm, message boxes are answered by a
 * ScriptedPrompter, and status notices land in a Panel. An answer has to be scripted before the
 * call that opens its box. The store's root folder and ModGlobal are process-wide, so the fixtures
 * that use them set them in SetUp and reset them in TearDown; otherwise one test's values would
 * reach the next.
 */
#include "admin/core/AdminSettings.h"
#include "admin/core/AppConfig.h"
#include "admin/core/CafeInformation.h"
#include "admin/core/CodeBuilder.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/StatusPanel.h"
#include "admin/core/modDataAccess.h"
#include "common/RecordString.h"
#include "common/SettingsStore.h"
#include "engine/Registration.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ScriptedPrompter.h"
#include "testsupport/engine/EngineFixture.h"

#include <QHash>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

using cafe::test::ScriptedPrompter;

// A dialog's controls as a map; every write is recorded in order.
class MapForm final : public FieldForm {
public:
    void setField(const QString& control, const QVariant& value) override
    {
        // The map keeps just the last value of a control, while the list gains an entry for each
        // write, repeats included. Tests of order or of "nothing was written" therefore look at
        // the list, not at the map.
        values[control] = value;
        writes.append(control);
    }
    // A control that was never written gives an invalid QVariant, which reads as an empty string.
    QVariant field(const QString& control) const override { return values.value(control); }
    QHash<QString, QVariant> values;
    QStringList writes;
};

// Keeps the last text set for each panel number, so a test can read a notice back; the dialogs
// here put theirs in panel 3.
class Panel final : public StatusPanel {
public:
    void setPanelText(int panel, const QString& text) override { texts[panel] = text; }
    QString panelText(int panel) const override { return texts.value(panel); }
    QHash<int, QString> texts;
};

// Reads the store directly, past the dialog. The marker default tells a key that was never written
// from one stored as an empty text.
QString stored(const char* section, const char* key)
{
    return SettingsStore::readSetting(QStringLiteral("Zorvane"), QLatin1String(section), QLatin1String(key),
        QStringLiteral("<absent>"));
}

// ------------------------------------------------------------------------------------------------ settings

class AppConfigTest : public ::testing::Test {
protected:
    // The fixture's members, config among them, are already built when this runs, so the temporary
    // folder and the held values are in place only for calls made from the test body on.
    void SetUp() override
    {
        SettingsStore::setRootFolder(m_dir.path());
        ModGlobal::clear();
        ModGlobal::setDataBasePath(QStringLiteral("/held/cafe.db"));
        ModGlobal::setServerName(QStringLiteral("localhost"));
        // Milliseconds with a half second on purpose: the dialog works in seconds and shows 30 for
        // 30500.
        ModGlobal::setOrderTimerInterval(30500);
        ModGlobal::setBeepOnNewOrder(true);
    }
    void TearDown() override
    {
        // Runs before m_dir is destroyed and its folder removed, so the store no longer points
        // there when the folder goes.
        SettingsStore::setRootFolder(QString());
        ModGlobal::clear();
    }
    // The callbacks capture the fixture and read printers and regional when called, not when the
    // services are built. A test may change either one after config exists.
    AppConfig::Services services()
    {
        return {prompter, data, panel, [] { return 0x112233u; }, [this] { return printers; },
            [this] { return regional; }};
    }
    // A filled dialog, ready for OK.
    AppConfig& filled()
    {
        config.fillAppConfig();
        return config;
    }

    QTemporaryDir m_dir;
    // Sets German number format, which the expectations with a decimal comma and the euro sign
    // rely on.
    cafe::test::LocaleGuard m_locale{"de_DE"};
    ScriptedPrompter prompter;
    modDataAccess data{prompter};
    Panel panel;
    MapForm form;
    QStringList printers{QStringLiteral("Kasse"), QStringLiteral("Buero")};
    // Result of the callback that opens the regional settings; false makes openRegionalSettings
    // report that they cannot be shown.
    bool regional = false;
    // Has to stay the last member: it is built from prompter, data, panel and form, and members
    // are constructed in the order of declaration and destroyed in reverse.
    AppConfig config{form, services()};
};

// Follows the two stages of opening. load puts the local computer's name in the server box, then
// fillAppConfig replaces it with the server name held in ModGlobal and fills the rest from held
// values, the colour callback and defaults.
TEST_F(AppConfigTest, WithNoSettingsTheDialogShowsHeldValuesAndDefaults)
{
    config.load();
    EXPECT_EQ(form.values["txtServerName"], ModGlobal::getLocalComputerName());
    filled();
    // Compared with the final state of the form, so for a control written twice, such as
    // CboPrinters, the second write counts.
    const QList<std::pair<const char*, QVariant>> expected{
        {"txtDataBaseName", QStringLiteral("/held/cafe.db")}, {"txtServerName", QStringLiteral("localhost")},
        {"SliderTimerIntervalForNewOrders", 30}, {"txtOrderTimerInterval", QStringLiteral("30")},
        {"chkBeepOnNewOrder", true}, {"picAppBackColor", 0x112233u}, {"TabStrip", 1},
        {"txtRandomAccountSeed", QStringLiteral("Guest")}, {"txtTouristAccountSeed", QStringLiteral("Tourist")},
        {"txtDefaultPassword", QStringLiteral("Eintritt")}, {"optUserNameFirstLast", true},
        {"OptUserNameFirstFirstLast", false}, {"txtSeparator", QStringLiteral(".")}, {"chkAlwaysNewAccount", true},
        {"txtUpdateLoadInterval", QStringLiteral("0")}, {"SliderUpdateLoad", 0},
        {"txtMinTimeAmountForFlatRate", QStringLiteral("30")}, {"SliderMinTimeAmount", 30},
        {"txtCurrencySymbol", QLocale().currencySymbol()}, {"SlideLowStock", 10}, {"txtLowStock", QStringLiteral("10")},
        {"txtTouristExpiryDays", QStringLiteral("30")}, {"txtRandomPasswordLength", QStringLiteral("6")},
        {"txtInfoForTouristAccountHeader", QString()}, {"txtInfoForTouristAccountFooter", QString()},
        {"chkUse8CharDataForTouristAccount", false}, {"chkTouristAccountFlat", false},
        {"txtLastPaymentsCount", QStringLiteral("50")}, {"chkBalanceDelete", false}, {"CboPrinters", QString()},
        {"chkTouristLowercase", false}};
    for (const auto& [control, value] : expected)
        EXPECT_EQ(form.values.value(QLatin1String(control)), value) << control;
    EXPECT_EQ(QLocale().currencySymbol(), QStringLiteral("€"));
    // The comma shows that the example amount is formatted by the locale as well, not just the
    // symbol.
    EXPECT_TRUE(form.values["txtCurrencyExample"].toString().startsWith(QStringLiteral("10,51")));
    // The printer list comes before the stored printer's text, in the filling's order.
    EXPECT_LT(form.writes.indexOf(QStringLiteral("CboPrinters")), form.writes.lastIndexOf(QStringLiteral("CboPrinters")));
    // This first write comes from load, before any filling.
    EXPECT_EQ(form.writes.first(), QStringLiteral("txtServerName"));
}

// A slider holds whole numbers while its box may hold a fraction. If filling let the slider's move
// write back to the box, 2,5 minutes would turn into 2 and be saved that way.
TEST_F(AppConfigTest, SlidersDoNotOverwriteTheirBoxesWhileFilling)
{
    AdminSettings::writeUpdateLoadInterval(0);
    struct Case {
        double minutes;
        int slider;
        const char* text;
    };
    // The slider value is rounded half to even: 2.5 goes to 2 and 3.5 to 4. Rounding halves up
    // would give 3 for the first, cutting off would give 3 for the second.
    for (const Case& c : {Case{2.5, 2, "2,5"}, Case{3.5, 4, "3,5"}}) {
        AdminSettings::writeMinimumTimeAmount(c.minutes);
        // A widget copies a slider's move straight back; here every slider write is answered that way.
        filled();
        config.sliderChanged(QStringLiteral("SliderMinTimeAmount"), form.values["SliderMinTimeAmount"].toInt());
        EXPECT_EQ(form.values["SliderMinTimeAmount"], c.slider);
        // Puts the box in a known state whatever sliderChanged did to it, so the check after the
        // second filling concerns that filling alone.
        form.values["txtMinTimeAmountForFlatRate"] = QString::fromLatin1(c.text); // the move copied after filling
        filled();
        EXPECT_EQ(form.values["txtMinTimeAmountForFlatRate"], QString::fromLatin1(c.text));
        EXPECT_EQ(form.values["txtUpdateLoadInterval"], QStringLiteral("0"));
        // Saves without a scripted answer, since the restart notice belongs to ok and not to
        // saveAppConfig.
        ASSERT_TRUE(config.saveAppConfig());
        // The fraction is stored from the box, with the locale's comma, and not from the rounded
        // slider.
        EXPECT_EQ(stored("Accounts", "MinimumTimeAmount"), QString::fromLatin1(c.text));
        EXPECT_EQ(stored("Utilities", "UpdateLoadInterval"), QStringLiteral("0"));
    }
}

// Goes through ok, which saves and then tells the employee to restart. The cases share one store,
// so a key listed more than once also shows that a later save replaces the earlier value.
TEST_F(AppConfigTest, OkStoresEachControlInItsStoredForm)
{
    struct Case {
        const char* control;
        QVariant value;
        const char* section;
        const char* key;
        const char* stored;
    };
    // Seconds are stored as milliseconds, so 15,5 becomes 15500. Colours are stored with red in
    // the lowest byte: 0xFF0000 becomes 255 and 0x0000FF becomes 16711680, while white reads the
    // same either way. The flat rate box is stored as 1 or 0, the other check boxes here as True
    // or False. Low stock is rounded half to even, so 7,5 gives 8 and 6,5 gives 6.
    const QList<Case> cases{
        {"txtOrderTimerInterval", QStringLiteral("15,5"), "Orders", "TimerInterval", "15500"},
        {"txtUpdateLoadInterval", QStringLiteral("20"), "Utilities", "UpdateLoadInterval", "20000"},
        {"picAppBackColor", 0xFFFFFFu, "Appearence", "BACKCOLOR", "16777215"},
        {"picAppBackColor", 0xFF0000u, "Appearence", "BACKCOLOR", "255"},
        {"picAppBackColor", 0x0000FFu, "Appearence", "BACKCOLOR", "16711680"},
        {"chkBeepOnNewOrder", false, "Orders", "BeepOnNewOrder", "False"},
        {"chkBalanceDelete", true, "Utilities", "BalanceDelete", "True"},
        {"optUserNameFirstLast", false, "Accounts", "UseUserFirstLastname", "False"},
        {"chkTouristAccountFlat", true, "Accounts", "TouristAccountAlwaysFlatRate", "1"},
        {"chkTouristAccountFlat", false, "Accounts", "TouristAccountAlwaysFlatRate", "0"},
        {"txtLowStock", QStringLiteral("7"), "WareHouse", "WarnForLowStockItem", "7"},
        {"txtLowStock", QStringLiteral("7,5"), "WareHouse", "WarnForLowStockItem", "8"},
        {"txtLowStock", QStringLiteral("6,5"), "WareHouse", "WarnForLowStockItem", "6"},
        {"CboPrinters", QStringLiteral("Kasse"), "General", "TicketPrinter", "Kasse"},
        {"txtRandomPasswordLength", QStringLiteral("4"), "General", "RandomPWDLength", "4"},
        {"txtTouristExpiryDays", QStringLiteral("0"), "General", "TouristAccountExpiryDays", "0"},
        {"txtDataBaseName", QStringLiteral("/neu/cafe.db"), "DataBase", "DataBaseName", "/neu/cafe.db"},
    };
    for (const Case& c : cases) {
        // Refilling resets the controls that show held values, such as the database name, so one
        // case's edit does not carry over into the next.
        filled();
        form.setField(QLatin1String(c.control), c.value);
        prompter.answer(Answer::Ok);
        ASSERT_TRUE(config.ok()) << c.control;
        EXPECT_EQ(stored(c.section, c.key), QLatin1String(c.stored)) << c.control;
        EXPECT_EQ(prompter.lastQuestion().text, AppConfig::restartText());
        EXPECT_EQ(prompter.lastQuestion().icon, Icon::Exclamation);
    }
}

// Outside filling a slider move does write its box. Saving reads the box, so 7 typed after the
// move to 500 is what gets stored.
TEST_F(AppConfigTest, TheSliderTheEmployeeMovesWritesItsBoxButTypingWins)
{
    filled();
    config.sliderChanged(QStringLiteral("SlideLowStock"), 500);
    EXPECT_EQ(form.values["txtLowStock"], QStringLiteral("500"));
    form.setField(QStringLiteral("txtLowStock"), QStringLiteral("7"));
    ASSERT_TRUE(config.saveAppConfig());
    EXPECT_EQ(stored("WareHouse", "WarnForLowStockItem"), QStringLiteral("7"));
}

// Saving is all or nothing: the inputs are checked before the first write, so one bad box leaves
// even the valid changes unsaved.
TEST_F(AppConfigTest, AValueThatDoesNotConvertWritesNothingAndNamesTheField)
{
    struct Case {
        const char* control;
        const char* text;
        const char* named;
    };
    // The limits show in pairs with the cases that OK accepts: a password length of 3 is refused
    // and 4 is stored, an expiry of -1 is refused and 0 is stored. A load interval of 3000000
    // seconds is a proper number, but times 1000 it is 3000000000, above the signed 32-bit maximum
    // of 2147483647.
    for (const Case& c : {Case{"txtOrderTimerInterval", "", "Bestellungen"}, Case{"txtLowStock", "viele", "Lagerbestand"},
             Case{"txtRandomPasswordLength", "3", "Passwortlänge"}, Case{"txtRandomPasswordLength", "abc", "Passwortlänge"},
             Case{"txtTouristExpiryDays", "-1", "Ablauf"}, Case{"txtTouristExpiryDays", "abc", "Ablauf"},
             Case{"txtUpdateLoadInterval", "3000000", "Cafeauslastung"}}) {
        filled();
        // A valid change made alongside the bad one; its key must still be absent afterwards.
        form.setField(QStringLiteral("txtDataBaseName"), QStringLiteral("/geaendert.db"));
        form.setField(QLatin1String(c.control), QString::fromUtf8(c.text));
        prompter.answer(Answer::Ok);
        // Created anew for each case, so the count covers this one call of ok.
        QSignalSpy focus(&config, &AppConfig::focusRequested);
        EXPECT_FALSE(config.ok()) << c.control;
        // A bad number, named as such in its box, which gets the keys back.
        ASSERT_EQ(focus.count(), 1) << c.control;
        EXPECT_EQ(focus.at(0).at(0).toString(), QLatin1String(c.control));
        EXPECT_FALSE(prompter.lastQuestion().text.contains(AppConfig::saveFailedText()));
        EXPECT_TRUE(prompter.lastQuestion().text.contains(QStringLiteral("Ungültige Zahl")));
        // The message quotes the text as typed; for the empty box that is a pair of quotation
        // marks with nothing between them.
        EXPECT_TRUE(prompter.lastQuestion().text.contains(QLatin1Char('"') + QString::fromUtf8(c.text) + QLatin1Char('"')));
        EXPECT_EQ(stored("DataBase", "DataBaseName"), QStringLiteral("<absent>")) << c.control;
        EXPECT_EQ(stored("Orders", "BeepOnNewOrder"), QStringLiteral("<absent>"));
        EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
        EXPECT_TRUE(prompter.lastQuestion().text.contains(QString::fromUtf8(c.named))) << prompter.lastQuestion().text.toStdString();
    }
}

// Values the running program holds in ModGlobal, and the colour from the callback, are shown
// unchanged even after new ones were stored; they change only with the restart that ok asks for.
// The account seed and the printer are read from the store and show at once.
TEST_F(AppConfigTest, ReopeningShowsTheHeldValuesAndTheNewStoredRest)
{
    filled();
    form.setField(QStringLiteral("txtDataBaseName"), QStringLiteral("/neu.db"));
    form.setField(QStringLiteral("txtOrderTimerInterval"), QStringLiteral("45"));
    form.setField(QStringLiteral("txtRandomAccountSeed"), QStringLiteral("Gast"));
    form.setField(QStringLiteral("chkBeepOnNewOrder"), false);
    form.setField(QStringLiteral("CboPrinters"), QStringLiteral("Alter Drucker"));
    prompter.answer(Answer::Ok);
    ASSERT_TRUE(config.ok());
    // A second form and dialog on the same store and services, so nothing can be left over from
    // the first form's controls.
    MapForm again;
    AppConfig reopened(again, services());
    reopened.fillAppConfig();
    EXPECT_EQ(again.values["txtDataBaseName"], QStringLiteral("/held/cafe.db"));
    // The store now has 45000, yet the box shows the held 30500 as 30.
    EXPECT_EQ(again.values["txtOrderTimerInterval"], QStringLiteral("30"));
    EXPECT_EQ(again.values["chkBeepOnNewOrder"], true);
    EXPECT_EQ(again.values["picAppBackColor"], 0x112233u);
    EXPECT_EQ(again.values["txtRandomAccountSeed"], QStringLiteral("Gast"));
    // A ticket printer no longer installed still shows.
    EXPECT_EQ(again.values["CboPrinters"], QStringLiteral("Alter Drucker"));
}

// Browsing and choosing a colour change a control at most. A cancelled picker leaves the control
// as it was, and the store's file is not created before a save.
TEST_F(AppConfigTest, ActionsThatChangeNothing)
{
    filled();
    form.setField(QStringLiteral("txtDataBaseName"), QStringLiteral("/bleibt.db"));
    prompter.cancel();
    config.browseDataBase();
    EXPECT_EQ(form.values["txtDataBaseName"], QStringLiteral("/bleibt.db"));
    prompter.answerFile(QStringLiteral("/gewaehlt.db"));
    config.browseDataBase();
    EXPECT_EQ(form.values["txtDataBaseName"], QStringLiteral("/gewaehlt.db"));
    prompter.cancel();
    config.chooseBackColor();
    EXPECT_EQ(form.values["picAppBackColor"], 0x112233u);
    prompter.answerColor(0x00FF00u);
    config.chooseBackColor();
    EXPECT_EQ(form.values["picAppBackColor"], 0x00FF00u);

    prompter.answer(Answer::Ok);
    config.openRegionalSettings();
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Ländereinstellungen nicht anzeigbar."));
    // Cancel is the dialog going without OK: nothing was written by any of this.
    EXPECT_FALSE(QFile::exists(SettingsStore::fileOf(QStringLiteral("Zorvane"))));
    prompter.expectEmpty();
}

// The notice appears both in panel 3 and in the dialog's own label; unload clears the panel, which
// outlives the dialog.
TEST_F(AppConfigTest, ActivationAndUnloadSetTheNotice)
{
    config.activate();
    EXPECT_EQ(panel.texts[3], AppConfig::activeText());
    EXPECT_EQ(form.values["lblMessage"], AppConfig::activeText());
    config.unload();
    EXPECT_EQ(panel.texts[3], QString());
}

// The settings dialog's engine actions and the cafe information on a real cafe database.
class CounterDialogsEngineTest : public cafe::test::EngineTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because locator, used below, names the database it provides;
        // TearDown runs the other way round and ends with the base.
        EngineTest::SetUp();
        KolmDataEngine::registerClasses();
        SettingsStore::setRootFolder(m_settings.path());
        ModGlobal::clear();
        ModGlobal::setDataBasePath(locator());
        ModGlobal::setServerName(QStringLiteral("localhost"));
        // Level 0 may save the cafe information; the refusal test raises the level to 5 for
        // itself.
        ModGlobal::setLoggedInSecurityLevel(0);
    }
    void TearDown() override
    {
        SettingsStore::setRootFolder(QString());
        ModGlobal::clear();
        EngineTest::TearDown();
    }
    QVariant count(const QString& sql) { return db().scalar(sql); }

    QTemporaryDir m_settings;
    ScriptedPrompter prompter;
    modDataAccess data{prompter};
    Panel panel;
    MapForm form;
};

TEST_P(CounterDialogsEngineTest, ConnectionTestAndDeletionOfMarkedRows)
{
    // Built without callbacks for colour, printers and regional settings, so filling has to cope
    // with their absence.
    AppConfig config(form, {prompter, data, panel, {}, {}, {}});
    config.fillAppConfig();
    // One answer for each of the two connection tests below, whose results are shown in message
    // boxes.
    prompter.answer(Answer::Ok).answer(Answer::Ok);
    config.testConnection();
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Verbindungstest erfolgreich"));
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Information);
    // The test uses the name now in the box, not the path held in ModGlobal, so emptying the box
    // is enough to make it fail.
    form.setField(QStringLiteral("txtDataBaseName"), QString());
    config.testConnection();
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Verbindungstest fehlgeschlagen"));
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);

    insertRow(QStringLiteral("Tbl_Users"), {{QStringLiteral("FirstName"), QStringLiteral("Max")},
        {QStringLiteral("LastName"), QStringLiteral("Weg")}, {QStringLiteral("DeleteNext"), true}});
    // Counted with the marked row already in, so No must keep this number and Yes must lower it by
    // exactly one, leaving unmarked users alone.
    const QVariant before = count(QStringLiteral("SELECT COUNT(*) FROM Tbl_Users"));
    prompter.answer(Answer::No);
    config.deleteBalanceDeleteNext();
    EXPECT_EQ(prompter.lastQuestion().text, AppConfig::deleteQuestionText());
    EXPECT_EQ(prompter.lastQuestion().buttons, Buttons::YesNo);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Tbl_Users")), before);
    prompter.answer(Answer::Yes);
    config.deleteBalanceDeleteNext();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Tbl_Users")).toInt(), before.toInt() - 1);
    // Yes with nothing marked is silent.
    const int asked = prompter.questions().size();
    prompter.answer(Answer::Yes);
    config.deleteBalanceDeleteNext();
    // Exactly one box more, the question itself: no result message follows when there was nothing
    // to delete.
    EXPECT_EQ(prompter.questions().size(), asked + 1);
    prompter.expectEmpty();
}

// Saves through the dialog, reads the record back from the engine and fills a second form from it.
// As each box holds its own name, two values swapped on the way would show up in the wrong
// control.
TEST_P(CounterDialogsEngineTest, CafeInformationSavesInTheEnginesOrderAndReadsBack)
{
    CafeInformation info(form, panel, prompter);
    const QStringList controls = CafeInformation::recordFields();
    for (const QString& c : controls)
        form.setField(c, c.mid(3)); // each box holds its own name
    ASSERT_TRUE(info.save());
    const QStringList records =
        engine().getCafeInformation(locator(), 0);
    ASSERT_EQ(records.size(), 1);
    // Position 0 is the record's ID and the 16 values follow, so the address starts at position 5.
    const QStringList fields = RecordString::split(records.first());
    // The address reaches the engine as Country, City, Zip, Street and comes back as Street, Zip, City, Country.
    EXPECT_EQ(fields.mid(5, 4), (QStringList{"Street", "Zip", "City", "Country"}));

    MapForm shown;
    EXPECT_EQ(CafeInformation::fillCafeInformation(records, shown, prompter), FillOutcome::Filled);
    for (const QString& c : controls)
        EXPECT_EQ(shown.values[c], c.mid(3));

    // Emptied boxes must overwrite the stored values instead of leaving them as they were. The ID
    // is skipped in the comparison, and Qt treats null and empty strings as equal.
    for (const QString& c : controls)
        form.setField(c, QString());
    ASSERT_TRUE(info.save());
    EXPECT_EQ(RecordString::split(engine().getCafeInformation(locator(), 0).first()).mid(1),
        QStringList(16, QString()));
}

// The refusal comes back as a message and a false result; the exclamation icon sets it apart from
// failures, which show the critical one.
TEST_P(CounterDialogsEngineTest, ALevelThatMayNotSaveSeesTheRefusalWithTheExclamationIcon)
{
    ModGlobal::setLoggedInSecurityLevel(5);
    CafeInformation info(form, panel, prompter);
    form.setField(QStringLiteral("txtCafeName"), QStringLiteral("Neu"));
    prompter.answer(Answer::Ok);
    EXPECT_FALSE(info.save());
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Exclamation);
    EXPECT_FALSE(prompter.lastQuestion().text.isEmpty());
}

TEST_P(CounterDialogsEngineTest, CodeBuilderReadsOnlyRealTablesColumns)
{
    db().exec(QStringLiteral("CREATE TABLE Tbl_Goods (ID INTEGER, Name TEXT, Price DOUBLE PRECISION)"));
    const QStringList cols = CodeBuilder::readTableColumns(locator(), QStringLiteral("Tbl_Goods"));
    ASSERT_EQ(cols.size(), 3);
    // Compared in lower case because some databases fold unquoted column names to lower case and
    // others keep them as written.
    EXPECT_EQ(cols.first().toLower(), QStringLiteral("id"));
    EXPECT_EQ(cols.last().toLower(), QStringLiteral("price"));
    // A name with a statement attached matches no table and gives an empty list, as an unknown
    // name does. The last check still finds three columns, so the attached DROP was not carried
    // out.
    EXPECT_TRUE(CodeBuilder::readTableColumns(locator(), QStringLiteral("Tbl_Goods; DROP TABLE Tbl_Goods")).isEmpty());
    EXPECT_TRUE(CodeBuilder::readTableColumns(locator(), QStringLiteral("NoSuchTable")).isEmpty());
    EXPECT_EQ(CodeBuilder::readTableColumns(locator(), QStringLiteral("Tbl_Goods")).size(), 3);
}

CAFE_ENGINE_TEST_SUITE(CounterDialogsEngineTest);

// ---------------------------------------------------------------------------------------- cafe information

TEST(CafeInformationFill, RecordsAndFailures)
{
    ScriptedPrompter prompter;
    const QChar sep = RecordString::separator();
    QStringList fields{QStringLiteral("1")};
    for (int i = 2; i <= 17; ++i)
        fields << QStringLiteral("F%1").arg(i);
    // Adds a separator inside the last value, which makes 18 pieces. The surplus piece must stay
    // part of the 17th field rather than shift or spoil the record.
    fields.last() += sep + QStringLiteral("Rest");
    {
        MapForm form;
        EXPECT_EQ(CafeInformation::fillCafeInformation({fields.join(sep)}, form, prompter), FillOutcome::Filled);
        EXPECT_EQ(form.writes, CafeInformation::recordFields());
        // F6 is the sixth field, position 5, in agreement with the order the engine returns.
        EXPECT_EQ(form.values["txtStreet"], QStringLiteral("F6"));
        EXPECT_EQ(form.values["txtCountry"], QStringLiteral("F9"));
        EXPECT_EQ(form.values["txtTax4"], QStringLiteral("F17") + sep + QStringLiteral("Rest"));
    }
    {
        MapForm form;
        // No record at all is not a failure: the form stays as it is and no message is shown.
        EXPECT_EQ(CafeInformation::fillCafeInformation({}, form, prompter), FillOutcome::Empty);
        EXPECT_TRUE(form.writes.isEmpty());
    }
    // The first record breaks off after 10 fields, the second has all of them but an ID that is
    // not a number.
    for (const QString& bad : {QStringList(fields.mid(0, 10)).join(sep), QStringList(QStringList{"x"} + fields.mid(1)).join(sep)}) {
        MapForm form;
        prompter.answer(Answer::Ok);
        EXPECT_EQ(CafeInformation::fillCafeInformation({bad}, form, prompter), FillOutcome::Failed);
        EXPECT_TRUE(form.writes.isEmpty());
        EXPECT_EQ(prompter.lastQuestion().text, CafeInformation::renderErrorText());
        EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    }
}

TEST(CafeInformationDialog, NoticeOnActivationEmptiedAtUnload)
{
    ScriptedPrompter prompter;
    Panel panel;
    MapForm form;
    CafeInformation info(form, panel, prompter);
    info.activate();
    EXPECT_EQ(form.values["lblMessage"], CafeInformation::activeText());
    info.unload();
    EXPECT_EQ(panel.texts[3], QString());
    // The address tab lists its controls in the record's order; a tab number without fields gives
    // an empty list.
    EXPECT_EQ(CafeInformation::tabFields(3), (QStringList{"txtStreet", "txtZip", "txtCity", "txtCountry"}));
    EXPECT_TRUE(CafeInformation::tabFields(5).isEmpty());
}

// -------------------------------------------------------------------------------------------- code builder

class CodeBuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These boxes hold names, not data: the ID column, the column that marks a row as active,
        // and the table.
        form.setField(QStringLiteral("txtID"), QStringLiteral("ID"));
        form.setField(QStringLiteral("txtActive"), QStringLiteral("Active"));
        form.setField(QStringLiteral("txtObjectName"), QStringLiteral("Tbl_Goods"));
    }
    QString code() const { return form.field(QStringLiteral("txtCode")).toString(); }

    MapForm form;
    QStringList columns{QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Price")};
    // The reader looks at columns on each call, so a test may replace them after the builder
    // exists. Any table other than Tbl_Goods has no columns.
    CodeBuilder builder{form, [this](const QString& table) {
                            return table == QLatin1String("Tbl_Goods") ? columns : QStringList();
                        }};
};

// The generated text is Visual Basic source with CRLF line ends, and each block ends with three of
// them. The comparison is exact, so spaces before line ends count too.
TEST_F(CodeBuilderTest, Templates)
{
    builder.run(QStringLiteral("mnuToolsBuildInsertQuery"));
    EXPECT_EQ(code(), QStringLiteral("\"INSERT INTO Tbl_Goods (ID, Name, Price)\" & _ \r\n"
                                     "\" VALUES \" & _ \r\n"
                                     "\"('\" & ID & \"','\" & Name & \"','\" & Price & \"')\"\r\n\r\n\r\n"));
    // run puts its block in front of what the box already holds, so the box is emptied before each
    // template.
    form.setField(QStringLiteral("txtCode"), QString());
    builder.run(QStringLiteral("mnuToolsBuildUpdateQuery"));
    EXPECT_EQ(code(), QStringLiteral("\"UPDATE Tbl_Goods SET ID='\" & ID & \"',Name='\" & Name & \"',Price='\" & "
                                     "Price & \"' WHERE ID=\" & ID\r\n\r\n\r\n"));
    form.setField(QStringLiteral("txtCode"), QString());
    builder.run(QStringLiteral("mnuToolsBuildUpdateFunctionHeader"));
    EXPECT_EQ(code(), QStringLiteral("Public Sub Update (ID As Variant , _\r\n\tName As Variant , _\r\n\tPrice As Variant )"
                                     "\r\n\r\nOn Error Goto ErrorHandler\r\n\r\n\r\n\r\nExit Sub\r\n\r\nErrorHandler:\r\n\r\n"
                                     "End Sub\r\n\r\n\r\n"));
    form.setField(QStringLiteral("txtCode"), QString());
    builder.run(QStringLiteral("mnuToolsBuildEditUserInterFaceAssignment"));
    EXPECT_TRUE(code().startsWith(QStringLiteral("\r\n.txtID = Recordset(\"ID\")\r\n.txtName")));
}

TEST_F(CodeBuilderTest, OneColumnAndNoTable)
{
    // With one column no separator may appear. ID still stands in the WHERE part although the
    // column list lacks it, so it does not come from that list.
    columns = {QStringLiteral("Name")};
    builder.run(QStringLiteral("mnuToolsBuildUpdateQuery"));
    EXPECT_EQ(code(), QStringLiteral("\"UPDATE Tbl_Goods SET Name='\" & Name & \"' WHERE ID=\" & ID\r\n\r\n\r\n"));
    form.setField(QStringLiteral("txtCode"), QString());
    form.setField(QStringLiteral("txtObjectName"), QStringLiteral("Keine"));
    builder.run(QStringLiteral("mnuToolsUserInterFaceFieldList"));
    // A table without columns still gives a block, made of nothing but its three closing line
    // ends.
    EXPECT_EQ(code(), QStringLiteral("\r\n\r\n\r\n"));
}

TEST_F(CodeBuilderTest, TheNewestBlockStandsOnTop)
{
    builder.run(QStringLiteral("mnuToolsUIFieldNames"));
    const QString first = code();
    builder.run(QStringLiteral("mnuToolsUserInterFaceFieldList"));
    // The list begins with a comma because one is put before each name rather than between names.
    EXPECT_EQ(code(), QStringLiteral(", me.txtID, me.txtName, me.txtPrice\r\n\r\n\r\n") + first);
}

TEST_F(CodeBuilderTest, DeleteFunctionNeedsNoDatabase)
{
    // The reader fails the test if it is called: this template needs only the names in the boxes.
    CodeBuilder plain(form, [](const QString&) -> QStringList { ADD_FAILURE() << "columns read"; return {}; });
    plain.run(QStringLiteral("mnuToolsBuildDeleteFunction"));
    const QStringList lines = code().split(QStringLiteral("\r\n"));
    // The block has 25 lines and is followed by four line ends, one closing the last line and
    // three ending the block. Splitting at 28 line ends gives 29 pieces, the last four empty.
    ASSERT_EQ(lines.size(), 25 + 4);
    EXPECT_EQ(lines.at(0), QStringLiteral("Public Sub Delete (IDs As Collection)"));
    EXPECT_EQ(lines.at(4), QStringLiteral("\tDim i as Long "));
    EXPECT_EQ(lines.at(10), QStringLiteral("\t\tCommand.CommandText =\"UPDATE Tbl_Goods SET Active=0 WHERE ID=\" & IDs(i)"));
    EXPECT_EQ(lines.at(24), QStringLiteral("End sub"));
}

TEST_F(CodeBuilderTest, RegistrySetGet)
{
    struct Case {
        const char* object;
        const char* constant;
    };
    // An underscore goes before each capital except at the start, then all is put in upper case.
    // ABC is therefore split into single letters, abc has nowhere to split, and a1_b keeps the
    // underscore it has.
    for (const Case& c : {Case{"TouristInfoHeader", "TOURIST_INFO_HEADER"}, Case{"ABC", "A_B_C"}, Case{"abc", "ABC"},
             Case{"a1_b", "A1_B"}})
        EXPECT_EQ(CodeBuilder::constantName(QLatin1String(c.object)), QLatin1String(c.constant));
    form.setField(QStringLiteral("txtObjectName"), QStringLiteral("TouristInfoHeader"));
    builder.run(QStringLiteral("mnuBuildRegistrySetGet"));
    const QStringList lines = code().split(QStringLiteral("\r\n"));
    // The constant's name is converted, but its value and the names of the two routines keep the
    // object name as typed.
    EXPECT_EQ(lines.at(0), QStringLiteral("Public Const TOURIST_INFO_HEADER As String =\"TouristInfoHeader\""));
    EXPECT_EQ(lines.at(3), QStringLiteral("Public sub setTouristInfoHeader (Value as String)"));
    // $APPNAME$ and $SECTION$ stay in the output as they are; run does not fill them in.
    EXPECT_EQ(lines.at(7), QStringLiteral("\tCall SaveSetting($APPNAME$,$SECTION$,TOURIST_INFO_HEADER,Value)"));
    EXPECT_EQ(lines.at(12), QStringLiteral("Public Function getTouristInfoHeader() as String"));
    EXPECT_EQ(lines.at(16),
        QStringLiteral("\tgetTouristInfoHeader = GetSetting($APPNAME$,$SECTION$,TOURIST_INFO_HEADER,\"\")"));
    EXPECT_EQ(lines.at(18), QStringLiteral("End Function"));
}

} // namespace
} // namespace cafe::admin
