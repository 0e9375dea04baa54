/*
 * Checks the ring tone file and the behaviour of the phone window inside a running client. The
 * first tests parse the tone as a WAVE file and load it through the sound player. The others tie
 * widget screens, a telephone and a session together in SetUp, then press buttons and keys and
 * read the widgets that result. The price list and the user window belong to the screens, so the
 * tests fetch them there and not from the phone window. These objects refer to one another, which
 * is why SetUp and TearDown keep a set order.
 */
#include "client/phone/ClientPhone.h"
#include "client/phonewindow/PhoneWindow.h"
#include "client/session/tests/SessionFixture.h"
#include "client/core/ClientSettings.h"
#include "client/windows/WidgetScreens.h"
#include "common/Regional.h"
#include "platform/telephony/SimulatedLineProvider.h"
#include "platform/windows/FakeWindowRegistry.h"
#include "testsupport/ScriptedPrompter.h"
#include "testsupport/UiApplication.h"
#include "testsupport/WaitFor.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QtEndian>
#include <QPushButton>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace cafe::client::test {
namespace {

// The values of the "fmt " chunk and the undecoded bytes of the "data" chunk.
struct WaveFile {
    quint16 format = 0, channels = 0, bits = 0;
    quint32 rate = 0;
    QByteArray data;
};

// Reads the chunks of a RIFF WAVE file; nullopt when it is not one.
std::optional<WaveFile> readWave(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray all = f.readAll();
    // The size test comes first, so that the reads of the twelve-byte header stay inside the
    // array.
    if (all.size() < 12 || !all.startsWith("RIFF") || all.mid(8, 4) != "WAVE")
        return std::nullopt;
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(all.constData() + at); };
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(all.constData() + at); };
    // The RIFF size leaves out the first eight bytes: a file of 1000 bytes must state 992. A file
    // cut short is refused here.
    if (u32(4) != quint32(all.size() - 8))
        return std::nullopt;
    WaveFile w;
    bool haveFormat = false, haveData = false;
    // A chunk header takes eight bytes; fewer than that left at the end are ignored.
    for (qsizetype at = 12; at + 8 <= all.size();) {
        const QByteArray id = all.mid(at, 4);
        const quint32 size = u32(at + 4);
        // A chunk that claims more bytes than remain makes the whole file unreadable instead of
        // yielding short data.
        if (at + 8 + qsizetype(size) > all.size())
            return std::nullopt;
        if (id == "fmt ") {
            // Positions count from the chunk's id, so its contents begin at 8. The byte rate and
            // the block size at 16 to 21 are skipped.
            w.format = u16(at + 8);
            w.channels = u16(at + 10);
            w.rate = u32(at + 12);
            w.bits = u16(at + 22);
            haveFormat = true;
        } else if (id == "data") {
            w.data = all.mid(at + 8, size);
            haveData = true;
        }
        // Chunks are padded to an even length and the pad byte is not counted in the size: a chunk
        // of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (!haveFormat || !haveData)
        return std::nullopt;
    return w;
}

TEST(RingTone, IsAShortPlainWaveThatStartsAndEndsInSilence)
{
    const auto wave = readWave(QStringLiteral(CAFE_RING_TONE));
    ASSERT_TRUE(wave) << CAFE_RING_TONE;
    EXPECT_EQ(wave->format, 1); // PCM
    EXPECT_EQ(wave->channels, 1);
    EXPECT_EQ(wave->bits, 16);
    ASSERT_GT(wave->rate, 8000u);
    // One channel of 16 bits means two bytes a sample: 88200 bytes at 22050 Hz would be 44100
    // samples, or 2 seconds.
    const qsizetype count = wave->data.size() / 2;
    const double seconds = double(count) / wave->rate;
    EXPECT_GE(seconds, 1.5);
    EXPECT_LE(seconds, 2.5);
    const auto* s = reinterpret_cast<const qint16*>(wave->data.constData());
    int peak = 0, jump = 0;
    for (qsizetype i = 0; i < count; ++i) {
        // Widened to int first, since the magnitude of -32768 does not fit into a qint16.
        peak = std::max(peak, std::abs(int(s[i])));
        if (i > 0)
            jump = std::max(jump, std::abs(int(s[i]) - int(s[i - 1])));
    }
    // Audible, not clipped, and no step larger than the tones themselves make: the edges are faded.
    EXPECT_GT(peak, 8000);
    EXPECT_LT(peak, 32000);
    EXPECT_LT(jump, 6000);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[count - 1], 0);
}

// The player as the phone window drives it loads the tone, even without a sound device; a file that is no sound
// is refused, so the load is really checked.
TEST(RingTone, TheSoundPlayerLoadsIt)
{
    cafe::test::uiApplication();
    QTemporaryDir dir;
    const QString garbage = dir.filePath(QStringLiteral("garbage.wav"));
    {
        // The inner block ends the file's life, so its bytes are written out before the player
        // opens it.
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4000, 'x'));
    }
    const struct {
        QString file;
        QSoundEffect::Status status;
    } cases[] = {{QStringLiteral(CAFE_RING_TONE), QSoundEffect::Ready}, {garbage, QSoundEffect::Error}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EffectSoundPlayer player;
        player.setFileName(c.file);
        // Stop and Close come first although nothing is open yet, and the player has to accept
        // that.
        for (const char* command : {"Stop", "Close", "Open", "Play"})
            player.command(QString::fromLatin1(command));
        ASSERT_TRUE(player.effect());
        (void)QTest::qWaitFor([&] { return player.effect()->status() != QSoundEffect::Loading
                                           && player.effect()->status() != QSoundEffect::Null; },
            cafe::test::ProgramWaitMs);
        // After a timed-out wait the status is still Loading or Null, so this comparison reports
        // the timeout too.
        EXPECT_EQ(player.effect()->status(), c.status);
        player.command(QStringLiteral("Stop"));
        player.command(QStringLiteral("Close"));
        EXPECT_FALSE(player.effect());
    }
}

// The phone window with the client's real windows behind the session.
class PhoneWindowTest : public ClientSessionTest {
protected:
    // The application must exist before any widget. The session takes the screens by reference and
    // the screens need the session, so both are built first and then joined through attach.
    void SetUp() override
    {
        cafe::test::uiApplication();
        ClientSessionTest::SetUp();
        widgets.emplace(WidgetScreens::Parts{clock(), prompter, telephone, {}, &lines, {}, QStringLiteral("PC1")});
        windowSession.emplace(ClientServices{clock(), *widgets, telephone, print, platform}, clientDataFolder());
        widgets->attach(*windowSession);
        telephone.attach(*windowSession, *widgets);
        windowSession->state().setDataBaseName(locator());
        // The one line device the simulated provider offers, in place before a test loads the
        // window.
        SimulatedLineProvider::Device line;
        line.name = "Zorvane";
        lines.devices = {line};
    }

    // The window goes first, while the telephone and the lines it was given still exist. If it has
    // already deleted itself the pointer is null, and deleting null does nothing.
    void TearDown() override
    {
        delete window.data();
        widgets.reset();
        windowSession.reset();
        ClientSessionTest::TearDown();
    }

    cafe::test::ScriptedPrompter prompter;
    FakeWindowRegistry windows;
    ClientPhone telephone{windows};
    SimulatedLineProvider lines;
    // Optional, so that SetUp and TearDown decide when the screens and the session are made and
    // destroyed.
    std::optional<WidgetScreens> widgets;
    std::optional<ClientSession> windowSession;
    // Becomes null when the window is deleted, which the Esc test uses to see that it is gone.
    QPointer<PhoneWindow> window;
};
// The fixture is parameterised by database backend; these tests run on SQLite alone.
INSTANTIATE_TEST_SUITE_P(Local, PhoneWindowTest, ::testing::Values(Database::Backend::SQLite), cafe::test::backendName);

TEST_P(PhoneWindowTest, PriceInfoOpensThePriceListWithItsCaptionAndRows)
{
    // The German locale gives the decimal comma in the expected prices.
    cafe::test::LocaleGuard locale("de_DE");
    // 0.125 lies exactly between two cents and 0.126 just above, so the two rows tell rounding
    // half to even from rounding half up. The provider prices differ from both and must not
    // appear.
    insertRow(QStringLiteral("Tbl_IPPhone"), {{"Prefix", QStringLiteral("0049")}, {"PricePerMinute", 0.125},
                                                 {"ProviderPricePerMinute", 0.05}, {"Description", QStringLiteral("Deutschland")}});
    insertRow(QStringLiteral("Tbl_IPPhone"), {{"Prefix", QStringLiteral("0033")}, {"PricePerMinute", 0.126},
                                                 {"ProviderPricePerMinute", 0.06}, {"Description", QStringLiteral("Frankreich")}});
    window = new PhoneWindow(telephone, lines);
    ASSERT_TRUE(window->load());
    EXPECT_EQ(window->windowTitle(), versionTitle());
    auto* info = window->findChild<QPushButton*>(QStringLiteral("cmdInfo"));
    ASSERT_TRUE(info);
    info->click();

    PhoneInfoWindow* list = widgets->phoneInfoWindow();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->windowTitle(), versionTitle() + QStringLiteral(" Info"));
    auto* view = list->findChild<QTreeView*>(QStringLiteral("PrefixList"));
    ASSERT_TRUE(view);
    const QAbstractItemModel* rows = view->model();
    ASSERT_EQ(rows->rowCount(), 2);
    const QStringList first{rows->index(0, 0).data().toString(), rows->index(0, 1).data().toString(),
        rows->index(0, 2).data().toString()};
    // 0.125 goes to the even cent, 0,12; rounding half up would give 0,13. The row with prefix
    // 0049 comes before 0033, so the list is not sorted by prefix.
    EXPECT_EQ(first, (QStringList{"Deutschland", "0049", "0,12"}));
    EXPECT_EQ(rows->index(1, 2).data().toString(), QStringLiteral("0,13"));
    EXPECT_EQ(rows->headerData(2, Qt::Horizontal).toString(), QStringLiteral(" €/ Min."));
    // The three columns share the view's width (the last one takes the pixel left over).
    QApplication::processEvents();
    // Whole-number division leaves up to two pixels: a width of 500 gives 166 for a third and 168
    // for the last column, hence the upper limit of third + 2.
    const int third = view->viewport()->width() / 3;
    // Without a minimum, a view squeezed to almost nothing would pass the comparisons below.
    EXPECT_GT(third, 100);
    EXPECT_EQ(view->columnWidth(0), third);
    EXPECT_EQ(view->columnWidth(1), third);
    EXPECT_GE(view->columnWidth(2), third);
    EXPECT_LE(view->columnWidth(2), third + 2);

    // Opened again after its close button: the same caption and the list afresh, not twice.
    list->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
    EXPECT_FALSE(list->isVisible());
    info->click();
    // The window is fetched from the screens again, so the test does not depend on the old pointer
    // surviving the close.
    ASSERT_TRUE(widgets->phoneInfoWindow());
    EXPECT_TRUE(widgets->phoneInfoWindow()->isVisible());
    EXPECT_EQ(widgets->phoneInfoWindow()->windowTitle(), versionTitle() + QStringLiteral(" Info"));
    EXPECT_EQ(widgets->phoneInfoWindow()->findChild<QTreeView*>(QStringLiteral("PrefixList"))->model()->rowCount(), 2);
}

// By keyboard alone: the number box has the keys, Return presses the focused button, Esc closes the window as its
// title bar's close button does.
TEST_P(PhoneWindowTest, TheKeysReachTheNumberAndTheButtonsAndEscCloses)
{
    window = new PhoneWindow(telephone, lines);
    ASSERT_TRUE(window->load());
    window->show();
    window->activateWindow();
    // Qt reports a focus widget only while a window of the application is active, so the check has
    // to wait for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, cafe::test::ProgramWaitMs));
    EXPECT_EQ(QApplication::focusWidget(), window->findChild<QLineEdit*>(QStringLiteral("txtPhoneNumber")));

    auto* info = window->findChild<QPushButton*>(QStringLiteral("cmdInfo"));
    info->setFocus();
    QTest::keyClick(info, Qt::Key_Return);
    ASSERT_TRUE(widgets->phoneInfoWindow());
    EXPECT_TRUE(widgets->phoneInfoWindow()->isVisible());

    // Opening the price list can take the activation away, so the phone window is made active
    // again before Esc is sent to the focused widget.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, cafe::test::ProgramWaitMs));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // A deferred deletion is not carried out until its event is delivered. No event loop runs
    // here, so the event is sent by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
}

// The program's wiring of the telephone into the windows: the phone entries open and close through the setters,
// and the call clock's balance reaches the user window's label.
TEST_P(PhoneWindowTest, PhoneEntriesAndTheBalanceLabelReachTheUserWindow)
{
    setIPCallEnableSetting(true);
    setUseZorvaneAsTelClientSetting(true);
    QStringList calls;
    // The three callbacks record their calls instead of opening a window, so one list shows both
    // what was called and in which order.
    widgets->setPhoneWindows([&] { calls << QStringLiteral("open"); }, [&] { calls << QStringLiteral("hide"); },
        [&](const QString& number, const QString& line) { calls << number + QLatin1Char('@') + line; });
    telephone.setAmountLabel([this](const QString& text) { widgets->setAmountRemaining(text); });
    addAccount(QStringLiteral("anna"), 12.5);
    windowSession->Main();
    windowSession->doLogin(QStringLiteral("anna"), QStringLiteral("Geheim"));
    ASSERT_TRUE(windowSession->isSessionRunning());
    UserWindow* user = widgets->userWindow();
    ASSERT_TRUE(user);
    auto* amount = user->findChild<QLabel*>(QStringLiteral("lblAmountAmountRemaining"));
    ASSERT_TRUE(amount);
    // Emptied first, so that the text found below must come from the clock's tick and not from the
    // login.
    amount->clear();
    clock().advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(amount->text(), Regional::currencyText(12.5));

    user->findChild<QAction*>(QStringLiteral("mnuZorvaneCall"))->trigger();
    // Both answers are queued before the menu entry is triggered, because the prompts come up
    // during the trigger: first the number, then the line.
    prompter.answerText(QStringLiteral("0049"));
    prompter.answerText(QStringLiteral("Line 2"));
    user->findChild<QAction*>(QStringLiteral("mnuIPPhone"))->trigger();
    bool done = false;
    windowSession->doLogout([&] { done = true; });
    EXPECT_TRUE(done);
    // The first menu entry opens, the second passes number and line on, and the logout hides.
    EXPECT_EQ(calls, (QStringList{"open", "0049@Line 2", "hide"}));
}

} // namespace
} // namespace cafe::client::test
