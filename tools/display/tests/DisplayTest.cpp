#include "tools/display/DisplayPresenter.h"
#include "tools/display/DisplaySettings.h"
#include "tools/display/FormScale.h"
#include "tools/display/StartPresenter.h"
#include "tools/display/window/DisplayWindow.h"
#include "tools/display/window/StartWindow.h"

#include "common/SettingsStore.h"
#include "engine/Registration.h"
#include "platform/Database.h"
#include "schema/Schema.h"
#include "testsupport/EnvironmentGuard.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ScriptedPrompter.h"
#include "tools/testing/ToolTestApplication.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace cafe;
using namespace cafe::display;
using namespace std::chrono_literals;

namespace {

CAFE_TOOL_TEST_APPLICATION();

// The scripted prompter with font answers of its own.
class FontPrompter : public Prompter {
public:
    test::ScriptedPrompter script;
    QList<std::optional<FontChoice>> fonts;
    int fontQuestions = 0;

    Answer ask(const Question& q) override { return script.ask(q); }
    std::optional<QString> askText(const QString& t, const QString& l, const QString& d) override
    {
        return script.askText(t, l, d);
    }
    std::optional<QString> askOpenFile(const QString& t, const QString& f, const QString& s) override
    {
        return script.askOpenFile(t, f, s);
    }
    std::optional<QString> askSaveFile(const QString& t, const QString& f, const QString& s) override
    {
        return script.askSaveFile(t, f, s);
    }
    std::optional<QString> askFolder(const QString& t, const QString& s) override { return script.askFolder(t, s); }
    std::optional<quint32> askColor(const QString& t, quint32 i) override { return script.askColor(t, i); }
    std::optional<FontChoice> askFont(const QString&, const FontChoice&) override
    {
        ++fontQuestions;
        return fonts.isEmpty() ? std::nullopt : fonts.takeFirst();
    }
};

// Compares money texts allowing the no-break space some locales put before the currency sign.
QString plainSpaces(QString text)
{
    return text.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
}

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SettingsStore::setRootFolder(m_dir.filePath(QStringLiteral("settings")));
        KolmDataEngine::registerClasses();
        m_db = m_dir.filePath(QStringLiteral("cafe.db"));
        engine::Schema::createCafeDatabase(m_db, 1, QStringLiteral("Testcafe"));
        setRate(0.05);
    }
    void TearDown() override { SettingsStore::setRootFolder(QString()); }

    void setRate(double rate)
    {
        Database db = Database::open(m_db);
        db.exec(QStringLiteral("DELETE FROM Tbl_Rate"));
        db.exec(QStringLiteral("INSERT INTO Tbl_Rate (MinRate, MaxRate, CurrentRate, WaitForRecalcAfterLogin, "
                               "DynamicMode, TouristMinimumAmount) VALUES (?, ?, ?, 1, 'Linear', 0)"),
                {rate, rate, rate});
    }

    static QString stored(const QString& key)
    {
        return SettingsStore::readSetting(ModRegistry::kApplication, ModRegistry::kSection, key,
                                          QStringLiteral("<absent>"));
    }

    test::LocaleGuard m_locale{"de_DE"};
    QTemporaryDir m_dir;
    // The cafe's data folder as scripts/run.sh names it, empty until a test puts a Cafe.db there.
    test::EnvironmentGuard m_data{"CAFE_DATA", m_dir.filePath(QStringLiteral("data")).toUtf8()};
    QString m_db;
    test::ManualClock m_clock;
};

TEST_F(DisplayTest, AnEmptyStoreShowsTheDefaults)
{
    const StartValues v = StartPresenter::load();
    EXPECT_EQ(v.database, QString());
    EXPECT_EQ(v.backColor, 0);
    EXPECT_EQ(v.headerColor, ModRegistry::kSystemWindowColor);
    EXPECT_EQ(v.priceColor, ModRegistry::kSystemWindowColor);
    EXPECT_EQ(v.header, QString());
    EXPECT_EQ(v.footer, QString());
    EXPECT_TRUE(v.standardMode);
    EXPECT_EQ(v.moneyBase, QStringLiteral("1"));
    EXPECT_EQ(QStringList({v.headerSize, v.footerSize, v.displaySize}), QStringList(3, QStringLiteral("30")));
    EXPECT_EQ(QStringList({v.foreTime, v.backTime}), QStringList(2, QStringLiteral("10")));
    EXPECT_EQ(v.font, (FontChoice{QStringLiteral("Arial"), true}));

    EXPECT_EQ(colorOf(ModRegistry::kSystemWindowColor, QPalette()), QPalette().color(QPalette::Base));
    EXPECT_EQ(colorOf(0x0000FF), QColor(255, 0, 0)); // red in the lowest byte
    EXPECT_EQ(storedColor(0x00FF00u), 0x00FF00);
    EXPECT_EQ(storedColor(0xFF0000u), 0x0000FF);
}


// Started by scripts/run.sh beside the cafe database it made, the display offers that one until another is saved.
TEST_F(DisplayTest, WithoutAStoredDatabaseTheCafeDatabaseOfTheDataFolderIsOffered)
{
    const QString made = m_dir.filePath(QStringLiteral("data/Cafe.db"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(made).path()));
    engine::Schema::createCafeDatabase(made, 1, QStringLiteral("Testcafe"));
    EXPECT_EQ(StartPresenter::load().database, made);

    ModRegistry::saveDatabaseName(m_db);
    EXPECT_EQ(StartPresenter::load().database, m_db) << "the stored database wins";
}
TEST_F(DisplayTest, OkSavesWhatConvertsAndKeepsTheRest)
{
    ModRegistry::saveMoneyBase(2.5);
    StartValues v = StartPresenter::load();
    v.database = m_db;
    v.headerSize = QStringLiteral("12,5");
    v.footerSize = QStringLiteral("12,5");
    v.displaySize = QStringLiteral("13,5");
    v.moneyBase = QStringLiteral("abc");
    v.standardMode = false;
    v.foreTime = QStringLiteral("x");
    StartPresenter::save(v);

    EXPECT_EQ(stored(QStringLiteral("TextSizeAdditionalText")), QStringLiteral("12")); // halves to even
    EXPECT_EQ(stored(QStringLiteral("TextSizeDisplay")), QStringLiteral("14"));
    EXPECT_EQ(stored(QStringLiteral("FootNoteTextSize")), QStringLiteral("12,5")); // as typed
    EXPECT_EQ(stored(QStringLiteral("MoneyBase")), QStringLiteral("2,5"));         // the amount before
    EXPECT_EQ(stored(QStringLiteral("StandardOption")), QStringLiteral("False"));
    EXPECT_EQ(stored(QStringLiteral("DatabaseName")), m_db);
    EXPECT_EQ(stored(QStringLiteral("ForeColorAdditionalText")), QStringLiteral("-2147483643"));
    EXPECT_EQ(stored(QStringLiteral("TimeForeGround")), QStringLiteral("x"));
    EXPECT_EQ(ModRegistry::getTimeForeGround(), 0); // a text that does not convert reads as 0
    EXPECT_EQ(ModRegistry::getMoneyBase(), 2.5);
}

TEST_F(DisplayTest, TheDatabasePasswordIsShownMaskedAndAnUntouchedBoxKeepsIt)
{
    const QString locator = QStringLiteral("postgresql://cafe:cafepw@db1/cafe");
    ModRegistry::saveDatabaseName(locator);
    StartValues v = StartPresenter::load();
    EXPECT_EQ(v.database, QStringLiteral("postgresql://cafe:***@db1/cafe"));
    StartPresenter::save(v);
    EXPECT_EQ(stored(QStringLiteral("DatabaseName")), locator);
    v.database = QStringLiteral("postgresql://cafe:neu@db2/cafe");
    StartPresenter::save(v);
    EXPECT_EQ(stored(QStringLiteral("DatabaseName")), v.database);
}

TEST_F(DisplayTest, TheConnectionTestUsesTheTextInTheBox)
{
    ModRegistry::saveDatabaseName(m_dir.filePath(QStringLiteral("nothing.db")));
    test::ScriptedPrompter prompter;
    prompter.answer(Answer::Ok).answer(Answer::Ok);
    StartPresenter presenter(prompter);
    presenter.testConnection(m_db);
    presenter.testConnection(m_dir.filePath(QStringLiteral("other.db")));
    ASSERT_EQ(prompter.questions().size(), 2);
    EXPECT_EQ(prompter.questions().at(0).text, kConnectionOk);
    EXPECT_EQ(prompter.questions().at(0).icon, Icon::Information);
    EXPECT_EQ(prompter.questions().at(1).text, kConnectionFailed);
    EXPECT_EQ(prompter.questions().at(1).icon, Icon::Critical);
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("other.db"))));
}

TEST_F(DisplayTest, FontAndColourDialogs)
{
    FontPrompter prompter;
    prompter.script.answer(Answer::Ok).answer(Answer::Ok).cancel().answerColor(0xFF8000u);
    prompter.fonts = {std::nullopt, FontChoice{QStringLiteral("Serif"), false, true}};
    StartPresenter presenter(prompter);
    EXPECT_EQ(presenter.chooseFont({}), std::nullopt);
    EXPECT_EQ(presenter.chooseFont({}), (FontChoice{QStringLiteral("Serif"), false, true}));
    EXPECT_EQ(prompter.script.questions().at(0).text, kFontNote);
    EXPECT_EQ(prompter.fontQuestions, 2);
    EXPECT_EQ(presenter.chooseColor(Qt::black), std::nullopt);
    EXPECT_EQ(presenter.chooseColor(Qt::black), 0x0080FF);
}

TEST_F(DisplayTest, TheDisplaySitsInTheMiddleOrFillsTheScreen)
{
    const QRect screen(0, 0, 1280, 1024);
    EXPECT_EQ(StartPresenter::displayGeometry(false, screen, 96), QRect(473, 345, 333, 333));
    EXPECT_EQ(StartPresenter::displayGeometry(true, screen, 96), screen);
    EXPECT_EQ(twipsToPixels(5000, 96), 333);
}

TEST_F(DisplayTest, PriceLine)
{
    const std::optional<double> failed;
    struct Case {
        const char* name;
        bool standard;
        double moneyBase;
        std::optional<double> rate;
        QString header;
        QString line;
    } cases[] = {
        {"per hour", true, 1, 0.05, "", "3,00 €/h"},
        {"per hour at rate 0", true, 1, 0.0, "", "0,00 €/h"},
        {"per hour, failed read keeps the text", true, 1, failed, "", "vorher"},
        {"minutes with header", false, 1, 0.03, "Für 1 €", "33 Minuten"},
        {"minutes without header", false, 1, 0.03, "", "1,00 € = 33 Minuten"},
        {"minutes at rate 0, header", false, 1, 0.0, "Für 1 €", " Minuten"},
        {"minutes at rate 0, no header", false, 1, 0.0, "", "1,00 € =  Minuten"},
        {"minutes, failed read", false, 1, failed, "", "1,00 € =  Minuten"},
        {"minutes round down", false, 2, 0.07, "x", "28 Minuten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plainSpaces(priceLine(c.standard, c.moneyBase, c.rate, c.header, QStringLiteral("vorher"))),
                  c.line);
    }
}

TEST_F(DisplayTest, ThePriceComesFromTheDatabaseEveryMinute)
{
    ModRegistry::saveDatabaseName(m_db);
    DisplayPresenter presenter(m_clock, FontChoice{QStringLiteral("Arial"), true}, 96);
    presenter.load();
    presenter.activate();
    EXPECT_EQ(plainSpaces(presenter.priceText()), QStringLiteral("3,00 €/h"));

    setRate(0.1);
    m_clock.advance(59s);
    EXPECT_EQ(plainSpaces(presenter.priceText()), QStringLiteral("3,00 €/h"));
    m_clock.advance(1s);
    EXPECT_EQ(plainSpaces(presenter.priceText()), QStringLiteral("6,00 €/h"));

    // An unreadable database keeps the text in the per-hour mode.
    ModRegistry::saveDatabaseName(m_dir.filePath(QStringLiteral("nothing.db")));
    m_clock.advance(60s);
    EXPECT_EQ(plainSpaces(presenter.priceText()), QStringLiteral("6,00 €/h"));

    // The minutes mode reads its settings anew.
    ModRegistry::saveDatabaseName(m_db);
    ModRegistry::saveStandardOption(false);
    ModRegistry::saveAdditionalText(QStringLiteral("Für 1 Euro"));
    m_clock.advance(60s);
    EXPECT_EQ(presenter.priceText(), QStringLiteral("10 Minuten"));
}

TEST_F(DisplayTest, PhasesLastTheirSecondsPlusOneTick)
{
    struct Case {
        const char* fore;
        const char* back;
        int shownTicks;
        int minimisedTicks;
    } cases[] = {{"10", "10", 11, 11}, {"0", "0", 1, 1}, {"-3", "2", 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fore);
        ModRegistry::saveTimeForeGround(QString::fromLatin1(c.fore));
        ModRegistry::saveTimeBackGround(QString::fromLatin1(c.back));
        DisplayPresenter presenter(m_clock, {}, 96);
        QSignalSpy minimised(&presenter, &DisplayPresenter::minimiseRequested);
        QSignalSpy maximised(&presenter, &DisplayPresenter::maximiseRequested);
        presenter.load();
        for (int cycle = 0; cycle < 2; ++cycle) {
            m_clock.advance(std::chrono::seconds(c.shownTicks - 1));
            EXPECT_EQ(minimised.size(), cycle);
            m_clock.advance(1s);
            EXPECT_EQ(minimised.size(), cycle + 1);
            EXPECT_TRUE(presenter.minimisedPhase());
            m_clock.advance(std::chrono::seconds(c.minimisedTicks - 1));
            EXPECT_EQ(maximised.size(), cycle);
            m_clock.advance(1s);
            EXPECT_EQ(maximised.size(), cycle + 1);
            EXPECT_FALSE(presenter.minimisedPhase());
        }
        presenter.keyPressed();
        EXPECT_EQ(m_clock.runningTimers(), 0);
    }
}

TEST_F(DisplayTest, TheDisplayIsRaisedEveryThreeSeconds)
{
    DisplayPresenter presenter(m_clock, {}, 96);
    QSignalSpy raised(&presenter, &DisplayPresenter::raiseRequested);
    presenter.load();
    m_clock.advance(9s);
    EXPECT_EQ(raised.size(), 3);
}

TEST_F(DisplayTest, ScalingFloorsSizesAndFontSizes)
{
    const FormLayout stored = storeFormLayout(QSize(360, 427), {{QRect(0, 21, 355, 127), 30.5},
                                                                {QRect(0, 161, 356, 124), 31.5}});
    EXPECT_EQ(stored.controls.at(0).fontSize, 30); // whole points, halves to even
    EXPECT_EQ(stored.controls.at(1).fontSize, 32);
    const QList<ControlState> scaled = scaleFormLayout(stored, QSize(333, 333), true, stored.controls);
    // x 333/360, y 333/427: every value rounded down.
    EXPECT_EQ(scaled.at(0).geometry, QRect(0, 16, 328, 99));
    EXPECT_EQ(scaled.at(0).fontSize, 25);
    EXPECT_EQ(scaled.at(1).geometry, QRect(0, 125, 329, 96));
    EXPECT_EQ(scaled.at(1).fontSize, 27);
    const QList<ControlState> unscaledFonts = scaleFormLayout(stored, QSize(720, 854), false, stored.controls);
    EXPECT_EQ(unscaledFonts.at(0).fontSize, 30);
    EXPECT_EQ(unscaledFonts.at(0).geometry, QRect(0, 42, 710, 254));
    // A font that would shrink below one point keeps its size.
    EXPECT_EQ(scaleFormLayout(stored, QSize(3, 3), true, stored.controls).at(0).fontSize, 30);
}

TEST_F(DisplayTest, OnlyTheLeftButtonDragsAndNotFromTheFooter)
{
    using P = DisplayPresenter;
    EXPECT_TRUE(P::startsDrag(Qt::LeftButton, P::Background));
    EXPECT_TRUE(P::startsDrag(Qt::LeftButton, P::Header));
    EXPECT_TRUE(P::startsDrag(Qt::LeftButton, P::Price));
    EXPECT_FALSE(P::startsDrag(Qt::LeftButton, P::Footer));
    EXPECT_FALSE(P::startsDrag(Qt::RightButton, P::Price));
    EXPECT_FALSE(P::startsDrag(Qt::LeftButton | Qt::RightButton, P::Price));
}

TEST_F(DisplayTest, AnyKeyClosesTheDisplayAndBringsBackTheStartWindow)
{
    ModRegistry::saveDatabaseName(m_db);
    for (int key : {int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_A)}) {
        SCOPED_TRACE(key);
        test::ScriptedPrompter prompter;
        StartWindow start(prompter, m_clock);
        start.show();
        start.findChild<QLineEdit*>(QStringLiteral("txtDisplay"))->setText(QStringLiteral("Kopf"));
        start.ok();
        QPointer<DisplayWindow> display = start.display();
        ASSERT_TRUE(display);
        EXPECT_FALSE(start.isVisible());
        EXPECT_TRUE(display->isVisible());
        // The first shown phase keeps the 5000 x 5000 twips.
        const double dpi = display->screen()->logicalDotsPerInch();
        EXPECT_EQ(display->size(), QSize(twipsToPixels(5000, dpi), twipsToPixels(5000, dpi)));
        EXPECT_EQ(display->presenter().headerText(), QStringLiteral("Kopf"));

        QTest::keyClick(display.data(), Qt::Key(key));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(display.isNull());
        EXPECT_TRUE(start.isVisible());
        EXPECT_EQ(start.findChild<QLineEdit*>(QStringLiteral("txtDisplay"))->text(), QStringLiteral("Kopf"));
    }
}

TEST_F(DisplayTest, TheStartWindowShowsALongDatabasePathsEndAndTheWholePathInItsTip)
{
    const QString path = QStringLiteral("/var/lib/cafe/daten/zentrale/ein/langer/ordner/KolmDisplay.db");
    ModRegistry::saveDatabaseName(path);
    test::ScriptedPrompter prompter;
    StartWindow start(prompter, m_clock);
    start.show();
    auto* box = start.findChild<QLineEdit*>(QStringLiteral("txtDataBase"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), path);
    EXPECT_EQ(box->cursorPosition(), path.size()) << "the database's own name shows";
    EXPECT_EQ(box->toolTip(), path);
    // The left frames take the larger share of the window.
    EXPECT_GT(box->width(), start.width() / 3);
}

} // namespace
