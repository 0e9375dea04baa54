// The reset on a private X server, against what real programs leave there: xhost, xmodmap, xset, xprop, xinput,
// setxkbmap, xkbcomp, xrandr, and programs of their own that leave a window behind.
#include "platform/xreset/XServerReset.h"

#include "testsupport/LeftWindow.h"
#include "testsupport/WaitFor.h"
#include "testsupport/XvfbServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xinput.h>
// Renamed for this one header; the #undef after it gives the keyword back to the headers that
// follow.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <functional>
#include <vector>

#include <sys/stat.h>

using namespace cafe;

namespace {

// One server serves the whole suite, while each test has a connection and programs of its own.
// What a test leaves on the server is there for the next one, which is why the cases compare
// against a text read just before their change.
class XServerResetTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        xvfb = new test::XvfbServer;
        kept = xcb_connect(xvfb->display().constData(), nullptr);
    }
    static void TearDownTestSuite()
    {
        // The connection is closed while its server still runs; deleting the server comes after.
        xcb_disconnect(kept);
        delete xvfb;
        xvfb = nullptr;
    }
    void SetUp() override
    {
        // A skip leaves SetUp here, before `c` is set, so TearDown has to cope with a null
        // connection.
        if (!xvfb || xvfb->display().isEmpty())
            GTEST_SKIP() << "needs Xvfb";
        // Both the X tools and an XServerReset made without a display find the private server
        // through this variable.
        qputenv("DISPLAY", xvfb->display());
        c = xcb_connect(xvfb->display().constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(c));
    }
    void TearDown() override
    {
        // Ended and waited for here, so that no program's window reaches into the next test.
        for (QProcess* p : programs) {
            p->kill();
            p->waitForFinished(test::ProgramWaitMs);
            delete p;
        }
        if (c)
            xcb_disconnect(c);
    }

    // Runs an X tool to its end; false when it failed.
    bool run(const QString& program, const QStringList& arguments)
    {
        QProcess p;
        p.start(program, arguments);
        // A program that could not be started, hung past the limit, crashed or returned another
        // code than 0 counts as failed.
        return p.waitForFinished(test::ProgramWaitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // A root-window property's value, or "none".
    QString rootProperty(const QString& name)
    {
        // xprop prints an equals sign before a value and a message without one for a property that
        // is not there. One fixed word for that makes "absent before" and "absent after" the same
        // text.
        const QString text = output(QStringLiteral("xprop"), {QStringLiteral("-root"), name});
        return text.contains(QLatin1Char('=')) ? text : QStringLiteral("none");
    }
    QString output(const QString& program, const QStringList& arguments)
    {
        // The exit code is not looked at: a tool that failed gives whatever it printed, perhaps
        // nothing, and the comparison in the test has to notice.
        QProcess p;
        p.start(program, arguments);
        p.waitForFinished(test::ProgramWaitMs);
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    // This test program again, as a program of its own that leaves a window.
    QProcess* startWindow(const QString& name, bool retained)
    {
        // Owned by `programs` from here on, so a caller must not delete it; TearDown kills and
        // frees it.
        auto* p = new QProcess;
        programs.append(p);
        p->start(QCoreApplication::applicationFilePath(),
            {retained ? QStringLiteral("--retained-window") : QStringLiteral("--window"), name});
        // A window that is not retained lives as long as its program, which prints a line once it
        // is ready and runs on. A retained one is left by a program that ends by itself, so there
        // its end is awaited. The check for NotRunning stops the wait early if the program fails.
        if (!retained)
            test::waitFor([p] { return p->canReadLine() || p->state() == QProcess::NotRunning; }, test::ProgramWaitMs);
        else
            p->waitForFinished(test::ProgramWaitMs);
        return p;
    }
    // Asks through the test's own connection, so it works after the program that made the window
    // is gone.
    bool windowNamed(const char* name) { return test::rootHasWindowNamed(c, name); }
    // A shell line of X tools, for a change that takes several.
    bool shell(const QString& line) { return run(QStringLiteral("sh"), {QStringLiteral("-ec"), line}); }
    // The part of `xset q` from `from` to the end of its line.
    QString xsetLine(const QString& from)
    {
        // The first section takes what follows the label, the second cuts at the line's end. For
        // "bell percent:" that leaves the percentage and also the pitch and duration printed after
        // it.
        return output(QStringLiteral("xset"), {QStringLiteral("q")}).section(from, 1, 1).section(QLatin1Char('\n'), 0, 0);
    }
    // What a keyboard's keys give: the symbols of its keymap, without their names, which change each time the
    // keymap is loaded.
    QString keySymbols(const QString& device = {})
    {
        // Has xkbcomp write the server's keymap as text to its standard output, with the warnings
        // off so that they do not get in the way.
        QStringList arguments {QStringLiteral("-w"), QStringLiteral("0"), QStringLiteral("-xkb")};
        // Without a device the core keyboard's keymap is read.
        if (!device.isEmpty())
            arguments << QStringLiteral("-i") << deviceId(device);
        arguments << QString::fromLatin1(xvfb->display()) << QStringLiteral("-");
        // The first section starts after the word xkb_symbols; the second drops the rest of that
        // line, which carries the keymap's name.
        return output(QStringLiteral("xkbcomp"), arguments).section(QStringLiteral("xkb_symbols"), 1).section(QLatin1Char('\n'), 1);
    }
    QString deviceId(const QString& name)
    {
        // The id is looked up by name at each call, as the server hands the numbers out; the line
        // break after it is trimmed off.
        return output(QStringLiteral("xinput"), {QStringLiteral("list"), QStringLiteral("--id-only"), name}).trimmed();
    }
    // AccessX has no tool of its own here: sticky, slow and bounce keys as a program switches them on.
    bool switchAccessXOn()
    {
        const quint32 controls = XCB_XKB_BOOL_CTRL_STICKY_KEYS | XCB_XKB_BOOL_CTRL_SLOW_KEYS | XCB_XKB_BOOL_CTRL_BOUNCE_KEYS;
        // Every XKB request on `c` needs this first, or the server refuses it.
        useXkb();
        const quint8 perKeyRepeat[32] = {};
        // `controls` is passed twice: the first time as the mask of switches to touch, the second
        // as their new values, so these three go on and the others keep theirs. The mask of other
        // changes is 0, so the zeros that follow, the array for the key repeat among them, are not
        // applied.
        xcb_generic_error_t* error = xcb_request_check(c, xcb_xkb_set_controls_checked(c, XCB_XKB_ID_USE_CORE_KBD, 0, 0,
            0, 0, 0, 0, 0, 0, 0, 0, 0, controls, controls, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, perKeyRepeat));
        free(error);
        return !error;
    }
    // The root window's background, as a window of this test's that shows its parent's shows it over all.
    QString rootBackground()
    {
        // The root window's background cannot be asked for, so it is made visible: a window of one
        // pixel with its parent's background is put on top, and that pixel is read.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t probe = xcb_generate_id(c);
        // In the order of the mask bits: the background taken from the parent, then
        // override-redirect, with which no window manager takes hold of the window.
        const quint32 values[] = {XCB_BACK_PIXMAP_PARENT_RELATIVE, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, probe);
        // An image can be taken of a mapped window only, so this has to follow the map request;
        // waiting for the reply also sends the requests before it.
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, probe, 0, 0, 1, 1, ~0u), nullptr);
        const QString text = image
            ? QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(xcb_get_image_data(image)),
                  xcb_get_image_data_length(image)).toHex())
            : QString();
        free(image);
        // Taken away here, because a reset spares this process's connections and so would leave it
        // standing.
        xcb_destroy_window(c, probe);
        return text;
    }
    // A device's own acceleration, which no tool shows.
    QString pointerFeedback(const QString& device)
    {
        // The older device requests used here carry the id in one byte.
        const quint8 id = quint8(deviceId(device).toUInt());
        xcb_input_get_feedback_control_reply_t* reply =
            xcb_input_get_feedback_control_reply(c, xcb_input_get_feedback_control(c, id), nullptr);
        QString text;
        // Without a reply the loop gets an empty iterator and does not run, which leaves the text
        // empty.
        for (auto it = reply ? xcb_input_get_feedback_control_feedbacks_iterator(reply)
                             : xcb_input_feedback_state_iterator_t {};
             reply && it.rem; xcb_input_feedback_state_next(&it))
            if (it.data->class_id == XCB_INPUT_FEEDBACK_CLASS_POINTER) {
                // Feedbacks of several classes share a common head; the class tested above says
                // that this one has the pointer's fields behind it.
                const auto* ptr = reinterpret_cast<const xcb_input_ptr_feedback_state_t*>(it.data);
                // Numerator, denominator and threshold: the case that sets threshold 9 and 5/2
                // reads "5/2 9 " here.
                text += QStringLiteral("%1/%2 %3 ").arg(ptr->accel_num).arg(ptr->accel_denom).arg(ptr->threshold);
            }
        free(reply);
        return text;
    }
    // Can be called again on the same connection, so each helper that needs XKB calls it without
    // keeping track.
    void useXkb() { free(xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr)); }
    // The controls switched on, as a hexadecimal mask; sticky, slow and bounce keys each show as a
    // bit of it.
    QString accessX()
    {
        useXkb();
        xcb_xkb_get_controls_reply_t* reply =
            xcb_xkb_get_controls_reply(c, xcb_xkb_get_controls(c, XCB_XKB_ID_USE_CORE_KBD), nullptr);
        const QString text = reply ? QString::number(reply->enabledControls, 16) : QString();
        free(reply);
        return text;
    }

    // The desktop as the workstation's start finds it, and the reset's baseline taken of it.
    void startDesktop(XServerReset& reset)
    {
        // A root-window property the desktop had at the start.
        ASSERT_TRUE(run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("CAFE_DESKTOP"),
            QStringLiteral("8s"), QStringLiteral("-set"), QStringLiteral("CAFE_DESKTOP"), QStringLiteral("desk")}));
        // A program of the desktop that ran before the workstation's start keeps its window.
        startWindow(QStringLiteral("desktop"), false);
        // A window kept in the server by a program that ended before the start (a customer's, when the workstation's
        // client was started anew during his session) goes all the same.
        ASSERT_EQ(startWindow(QStringLiteral("kept from before"), true)->exitCode(), 0);
        // The baseline is taken last, with both windows in place: the desktop's client is then in
        // it with a running process, while the kept window's client has none and so is not spared.
        QString error;
        ASSERT_TRUE(reset.takeBaseline(&error)) << error.toStdString();
    }
    // Each case alone: changed, reset, and as it was again, beside what was there before the start.
    template <typename Cases>
    void resetEachOf(const Cases& cases)
    {
        // One baseline serves all the cases in turn. What a reset failed to undo would so carry
        // over into the cases after it.
        XServerReset reset;
        ASSERT_NO_FATAL_FAILURE(startDesktop(reset));
        QString error;
        for (const auto& k : cases) {
            SCOPED_TRACE(k.what);
            // Read before each change rather than once, so the comparison is with the state this
            // very case found.
            const QString before = k.look(*this);
            ASSERT_TRUE(k.change(*this));
            // A change that does not show would let the case pass without proving anything.
            ASSERT_NE(k.look(*this), before);
            EXPECT_TRUE(reset.reset(&error)) << error.toStdString();
            // Waited for rather than read once, as the tools may see the change a moment after the
            // reset returns.
            EXPECT_TRUE(test::waitFor([&] { return k.look(*this) == before; }, test::ProgramWaitMs))
                << k.look(*this).toStdString();
            // What ran before the workstation's start, and the workstation's own connections, stay.
            EXPECT_TRUE(windowNamed("desktop"));
            // `c` belongs to this process, so killing it would mean that the reset took down its
            // own program's connections.
            EXPECT_FALSE(xcb_connection_has_error(c));
        }
    }

    static test::XvfbServer* xvfb;
    // The server starts afresh whenever its last client leaves, and takes no connection meanwhile: one connection
    // stays for the whole run.
    static xcb_connection_t* kept;
    // Null when SetUp skipped the test.
    xcb_connection_t* c = nullptr;
    // Programs started by the test, owned here and ended in TearDown.
    QList<QProcess*> programs;
};

test::XvfbServer* XServerResetTest::xvfb = nullptr;
xcb_connection_t* XServerResetTest::kept = nullptr;

// Each case: what a customer's program does, and what shows it (the same text before the change and after the
// reset, another one between).
struct Case {
    // Names the case in a failure's message.
    const char* what;
    // False when the change could not be made, which fails the test before any reset.
    std::function<bool(XServerResetTest&)> change;
    // Called several times for each case, so it must not change what it reads.
    std::function<QString(XServerResetTest&)> look;
};

// The cases in three groups, a test each: on a loaded machine the X tools' starts made the whole list minutes long.
const std::vector<Case>& accessAndProperties()
{
    // The names are captured by copy in the functions below: the list is static and outlives these
    // locals, so references to them would dangle.
    const QString xhost = QStringLiteral("xhost");
    const QString xmodmap = QStringLiteral("xmodmap");
    const QString xset = QStringLiteral("xset");
    const QString xprop = QStringLiteral("xprop");
    const QString xinput = QStringLiteral("xinput");
    // Built at the first call and shared by the tests that use it.
    static const std::vector<Case> cases{
        {"xhost +", [=](auto& t) { return t.run(xhost, {QStringLiteral("+")}); },
            [=](auto& t) { return t.output(xhost, {}); }},
        {"a host allowed by name", [=](auto& t) { return t.run(xhost, {QStringLiteral("+SI:localuser:nobody")}); },
            [=](auto& t) { return t.output(xhost, {}); }},
        {"a root-window property",
            [=](auto& t) {
                // The format 8s declares text of 8-bit characters; xprop cannot know it by itself
                // for a property it has not heard of. The property was not there at the start, so
                // the reset has to delete it.
                return t.run(xprop, {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("CAFE_LEFT"),
                                        QStringLiteral("8s"), QStringLiteral("-set"), QStringLiteral("CAFE_LEFT"),
                                        QStringLiteral("4111 1111 1111 1111")});
            },
            [=](auto& t) { return t.rootProperty(QStringLiteral("CAFE_LEFT")); }},
        {"a cut buffer",
            [=](auto& t) {
                // Tests the rule that cut buffers go without regard to the baseline.
                return t.run(xprop, {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("CUT_BUFFER0"),
                                        QStringLiteral("8s"), QStringLiteral("-set"), QStringLiteral("CUT_BUFFER0"),
                                        QStringLiteral("secret")});
            },
            [=](auto& t) { return t.rootProperty(QStringLiteral("CUT_BUFFER0")); }},
        {"X resources",
            [=](auto& t) {
                // Programs read this property when they start, so a value left behind would change
                // how later ones look and behave.
                return t.run(xprop, {QStringLiteral("-root"), QStringLiteral("-f"),
                                        QStringLiteral("RESOURCE_MANAGER"), QStringLiteral("8s"),
                                        QStringLiteral("-set"), QStringLiteral("RESOURCE_MANAGER"),
                                        QStringLiteral("*customization: -left")});
            },
            [=](auto& t) { return t.rootProperty(QStringLiteral("RESOURCE_MANAGER")); }},
        {"two keys swapped",
            [=](auto& t) {
                // On the usual layout these keycodes carry a and z. Two keys differ from the
                // baseline, so two single-key requests put them back.
                return t.run(xmodmap, {QStringLiteral("-e"), QStringLiteral("keycode 38 = z Z"), QStringLiteral("-e"),
                                          QStringLiteral("keycode 52 = a A")});
            },
            [=](auto& t) { return t.output(xmodmap, {QStringLiteral("-pke")}); }},
        {"a modifier cleared", [=](auto& t) { return t.run(xmodmap, {QStringLiteral("-e"), QStringLiteral("clear Lock")}); },
            [=](auto& t) { return t.output(xmodmap, {QStringLiteral("-pm")}); }},
        {"the pointer's buttons swapped",
            [=](auto& t) { return t.run(xmodmap, {QStringLiteral("-e"), QStringLiteral("pointer = 3 2 1")}); },
            [=](auto& t) { return t.output(xmodmap, {QStringLiteral("-pp")}); }},
        {"the screen saver",
            [=](auto& t) { return t.run(xset, {QStringLiteral("s"), QStringLiteral("7"), QStringLiteral("3")}); },
            [=](auto& t) { return t.output(xset, {QStringLiteral("q")}).section(QStringLiteral("Screen Saver"), 1, 1).left(120); }},
        {"the font path", [=](auto& t) { return t.run(xset, {QStringLiteral("fp="), QStringLiteral("built-ins")}); },
            [=](auto& t) { return t.output(xset, {QStringLiteral("q")}).section(QStringLiteral("Font Path"), 1, 1).left(120); }},
        {"the mouse switched off",
            [=](auto& t) { return t.run(xinput, {QStringLiteral("disable"), QStringLiteral("Xvfb mouse")}); },
            [=](auto& t) {
                // Cut to the one line that shows whether the device is on, so that other
                // properties do not disturb the comparison.
                return t.output(xinput, {QStringLiteral("list-props"), QStringLiteral("Xvfb mouse")})
                    .section(QStringLiteral("Device Enabled"), 1, 1).section(QLatin1Char('\n'), 0, 0);
            }},
        {"a root-window property of the desktop changed",
            [=](auto& t) {
                // The property exists in the baseline with the value "desk", so here the old value
                // has to return; deleting it would not do.
                return t.run(xprop, {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("CAFE_DESKTOP"),
                                        QStringLiteral("8s"), QStringLiteral("-set"), QStringLiteral("CAFE_DESKTOP"),
                                        QStringLiteral("mine")});
            },
            [=](auto& t) { return t.rootProperty(QStringLiteral("CAFE_DESKTOP")); }},
        {"a root-window property of the desktop removed",
            [=](auto& t) {
                // The opposite of a property added: between change and reset it reads "none", and
                // the reset has to create it again with its value.
                return t.run(xprop, {QStringLiteral("-root"), QStringLiteral("-remove"), QStringLiteral("CAFE_DESKTOP")});
            },
            [=](auto& t) { return t.rootProperty(QStringLiteral("CAFE_DESKTOP")); }},
    };
    return cases;
}

const std::vector<Case>& keyboard()
{
    const QString xset = QStringLiteral("xset");
    static const std::vector<Case> cases{
        {"another keyboard layout", [=](auto& t) { return t.run(QStringLiteral("setxkbmap"), {QStringLiteral("de")}); },
            [=](auto& t) { return t.keySymbols(); }},
        {"another layout on one keyboard alone",
            [=](auto& t) {
                // Changes one device's keymap and not the others', so it fails if the reset looks
                // after the core keyboard alone. The id is looked up when the case runs, not when
                // the list is built.
                return t.run(QStringLiteral("setxkbmap"),
                    {QStringLiteral("-device"), t.deviceId(QStringLiteral("Xvfb keyboard")), QStringLiteral("fr")});
            },
            [=](auto& t) { return t.keySymbols(QStringLiteral("Xvfb keyboard")); }},
        {"a keymap of its own loaded",
            [=](auto& t) {
                // Reads the keymap as text, turns the first a that opens a key's symbols on a line
                // into q, and loads the result. The shell's result is that of the last command,
                // the loading.
                return t.shell(QStringLiteral("xkbcomp -w 0 -xkb \"$DISPLAY\" - | sed 's/\\[ *a,/[ q,/' "
                                              "| xkbcomp -w 0 - \"$DISPLAY\""));
            },
            [=](auto& t) { return t.keySymbols(); }},
        {"sticky, slow and bounce keys", [=](auto& t) { return t.switchAccessXOn(); }, [=](auto& t) { return t.accessX(); }},
        {"mouse keys", [=](auto& t) { return t.run(xset, {QStringLiteral("led"), QStringLiteral("named"), QStringLiteral("Mouse Keys")}); },
            [=](auto& t) { return t.xsetLine(QStringLiteral("Mouse Keys:")); }},
        {"the repeat rate",
            [=](auto& t) { return t.run(xset, {QStringLiteral("r"), QStringLiteral("rate"), QStringLiteral("150"), QStringLiteral("50")}); },
            [=](auto& t) { return t.xsetLine(QStringLiteral("auto repeat delay:")); }},
        {"a key's repeat", [=](auto& t) { return t.run(xset, {QStringLiteral("-r"), QStringLiteral("38")}); },
            [=](auto& t) { return t.output(xset, {QStringLiteral("q")}).section(QStringLiteral("auto repeating keys:"), 1, 1).left(200); }},
        {"the repeat switched off", [=](auto& t) { return t.run(xset, {QStringLiteral("r"), QStringLiteral("off")}); },
            [=](auto& t) { return t.xsetLine(QStringLiteral("auto repeat:")).left(8); }},
        {"the bell",
            [=](auto& t) { return t.run(xset, {QStringLiteral("b"), QStringLiteral("7"), QStringLiteral("1200"), QStringLiteral("900")}); },
            [=](auto& t) { return t.xsetLine(QStringLiteral("bell percent:")); }},
        {"the key click", [=](auto& t) { return t.run(xset, {QStringLiteral("c"), QStringLiteral("60")}); },
            [=](auto& t) { return t.xsetLine(QStringLiteral("key click percent:")); }},
        {"a keyboard light", [=](auto& t) { return t.run(xset, {QStringLiteral("led"), QStringLiteral("3")}); },
            [=](auto& t) { return t.xsetLine(QStringLiteral("LED mask:")); }},
    };
    return cases;
}

const std::vector<Case>& devicesScreenAndWindows()
{
    // Copied into the functions like the names in the other groups, since this list is static too.
    const QString xset = QStringLiteral("xset");
    const QString xinput = QStringLiteral("xinput");
    const QString xrandr = QStringLiteral("xrandr");
    static const std::vector<Case> cases{
        {"the pointer's acceleration",
            [=](auto& t) { return t.run(xset, {QStringLiteral("m"), QStringLiteral("7/2"), QStringLiteral("9")}); },
            [=](auto& t) { return t.xsetLine(QStringLiteral("acceleration:")); }},
        {"a device's own acceleration",
            [=](auto& t) {
                // The arguments are the threshold and then the fraction: threshold 9, acceleration
                // 5/2. This is set on the device itself, unlike the case above, which goes through
                // the core pointer.
                return t.run(xinput, {QStringLiteral("set-ptr-feedback"), QStringLiteral("Xvfb mouse"), QStringLiteral("9"),
                                         QStringLiteral("5"), QStringLiteral("2")});
            },
            [=](auto& t) { return t.pointerFeedback(QStringLiteral("Xvfb mouse")); }},
        {"a device's buttons",
            [=](auto& t) {
                // Reverses the first three buttons on the device itself, where "pointer = 3 2 1"
                // goes through the core mapping.
                return t.run(xinput, {QStringLiteral("set-button-map"), QStringLiteral("Xvfb mouse"), QStringLiteral("3"),
                                         QStringLiteral("2"), QStringLiteral("1")});
            },
            [=](auto& t) { return t.output(xinput, {QStringLiteral("get-button-map"), QStringLiteral("Xvfb mouse")}); }},
        {"a device floating", [=](auto& t) { return t.run(xinput, {QStringLiteral("float"), QStringLiteral("Xvfb mouse")}); },
            [=](auto& t) { return t.output(xinput, {QStringLiteral("list"), QStringLiteral("--short")}); }},
        {"a master device of its own, a device on it",
            [=](auto& t) {
                // Creating the master gives a pointer and a keyboard named after it, and the
                // second command hangs a device on that keyboard. To undo it the reset has to move
                // the device back and remove the master pair.
                return t.shell(QStringLiteral("xinput create-master mine; xinput reattach 'Xvfb keyboard' 'mine keyboard'"));
            },
            [=](auto& t) { return t.output(xinput, {QStringLiteral("list"), QStringLiteral("--short")}); }},
        {"a device's properties",
            [=](auto& t) {
                // Two kinds at once: the first two commands change properties the device has, the
                // last adds one it had not, which has to be deleted.
                return t.shell(QStringLiteral("xinput set-prop 'Xvfb mouse' 'Coordinate Transformation Matrix' 2 0 0 0 2 0 0 0 1;"
                                              "xinput set-prop 'Xvfb mouse' 'Device Accel Constant Deceleration' 3;"
                                              "xinput set-prop --type=int --format=8 'Xvfb mouse' 'Mine' 1"));
            },
            [=](auto& t) { return t.output(xinput, {QStringLiteral("list-props"), QStringLiteral("Xvfb mouse")}); }},
        {"the screen's gamma",
            [=](auto& t) {
                // Three different factors, so that ramps put back in the wrong order would show.
                return t.run(xrandr, {QStringLiteral("--output"), QStringLiteral("screen"), QStringLiteral("--gamma"),
                                         QStringLiteral("0.5:0.6:0.7")});
            },
            [=](auto& t) { return t.output(xrandr, {QStringLiteral("--verbose")}).section(QStringLiteral("Gamma:"), 1, 1).section(QLatin1Char('\n'), 0, 0); }},
        {"a screen mode of its own",
            [=](auto& t) {
                // Three steps that build on each other: the mode is made, offered to the output
                // and then used. The numbers give 640x480 at a clock of 40 MHz, with 832 by 501
                // dots in all, about 96 pictures a second.
                return t.shell(QStringLiteral("xrandr --newmode mine 40 640 672 736 832 480 481 484 501;"
                                              "xrandr --addmode screen mine; xrandr --output screen --mode mine"));
            },
            [=](auto& t) { return t.output(xrandr, {}); }},
        {"a monitor, the primary output and an output's property",
            [=](auto& t) {
                // The monitor is 400 by 300 pixels at the corner, said to be 100 mm each way and
                // tied to no output. The primary output and the property are changed in the same
                // case because one look shows the three.
                return t.shell(QStringLiteral("xrandr --setmonitor mine 400/100x300/100+0+0 none;"
                                              "xrandr --output screen --primary --set non-desktop 1"));
            },
            [=](auto& t) { return t.output(xrandr, {QStringLiteral("--listmonitors")}) + t.output(xrandr, {QStringLiteral("--props")}); }},
        {"the root window's background",
            [=](auto& t) { return t.run(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#c01020")}); },
            [=](auto& t) { return t.rootBackground(); }},
        {"a window kept after its program ended", [=](auto& t) {
             // Succeeds only if the program has ended properly and its window is still there,
             // which is the very situation to be tested.
             return t.startWindow(QStringLiteral("left behind"), true)->exitCode() == 0 && t.windowNamed("left behind");
         },
            [=](auto& t) { return t.windowNamed("left behind") ? QStringLiteral("there") : QString(); }},
        {"a window of a program still connected", [=](auto& t) {
             // The counterpart: the program has to be running and connected when the reset comes,
             // so that its window goes because the client is killed.
             return t.startWindow(QStringLiteral("still there"), false)->state() == QProcess::Running
                 && t.windowNamed("still there");
         },
            [=](auto& t) { return t.windowNamed("still there") ? QStringLiteral("there") : QString(); }},
    };
    return cases;
}

// The lists share one pattern, so each test hands its group over and leaves the checks to
// resetEachOf.
TEST_F(XServerResetTest, WhatAProgramLeftOfAccessAndPropertiesIsPutBackAndWhatWasThereBeforeStays)
{
    resetEachOf(accessAndProperties());
}

TEST_F(XServerResetTest, WhatAProgramLeftOfTheKeyboardIsPutBackAndWhatWasThereBeforeStays)
{
    resetEachOf(keyboard());
}

TEST_F(XServerResetTest, WhatAProgramLeftOfDevicesScreenAndWindowsIsPutBackAndWhatWasThereBeforeStays)
{
    resetEachOf(devicesScreenAndWindows());
}

// All at once, in one reset.
TEST_F(XServerResetTest, EverythingAProgramLeftIsPutBackInOneReset)
{
    XServerReset reset;
    // The helper's own assertions merely leave the helper, so the test has to stop here by itself
    // if one failed.
    ASSERT_NO_FATAL_FAILURE(startDesktop(reset));
    QString error;
    // No reset comes between the changes, so they pile up and the reset has to undo them together,
    // in an order that works.
    for (const auto* group : {&accessAndProperties(), &keyboard(), &devicesScreenAndWindows()})
        for (const Case& k : *group)
            ASSERT_TRUE(k.change(*this)) << k.what;
    EXPECT_TRUE(reset.reset(&error)) << error.toStdString();
    // A second reset finds the state already put back and must succeed as well: having nothing
    // left to undo is no failure.
    EXPECT_TRUE(reset.reset(&error)) << error.toStdString();
    EXPECT_FALSE(windowNamed("left behind"));
    EXPECT_FALSE(windowNamed("still there"));
    EXPECT_FALSE(windowNamed("kept from before"));
    EXPECT_TRUE(windowNamed("desktop"));
}

// A program that ran before the start closes its connection keeping its window for a while (RetainTemporary): the
// window stays after the program's connection is gone, though the program runs on, and the reset takes it.
TEST_F(XServerResetTest, AWindowKeptForAWhileAfterItsConnectionClosedGoes)
{
    auto* p = new QProcess;
    programs.append(p);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--temporary-window"), QStringLiteral("kept a while")});
    // A line says that the program is ready; if it ended instead, the check after this reports it
    // without waiting for the whole limit.
    ASSERT_TRUE(test::waitFor([p] { return p->canReadLine() || p->state() == QProcess::NotRunning; }, test::ProgramWaitMs));
    ASSERT_EQ(p->readLine(), QByteArray("shown\n"));
    XServerReset reset;
    QString error;
    // Taken while the program is still connected, so its client is in the baseline with a running
    // process, the kind the reset spares.
    ASSERT_TRUE(reset.takeBaseline(&error)) << error.toStdString();
    // The line tells the program to close its connection and run on.
    p->write("\n");
    ASSERT_TRUE(test::waitFor([p] { return p->canReadLine() || p->state() == QProcess::NotRunning; }, test::ProgramWaitMs));
    ASSERT_EQ(p->readLine(), QByteArray("closed\n"));
    // Makes sure that the window outlived the connection; otherwise its absence later would prove
    // nothing.
    ASSERT_TRUE(windowNamed("kept a while"));
    EXPECT_TRUE(reset.reset(&error)) << error.toStdString();
    EXPECT_TRUE(test::waitFor([&] { return !windowNamed("kept a while"); }, test::ProgramWaitMs));
    // The reset takes what was left in the server and does not end the process itself.
    EXPECT_EQ(p->state(), QProcess::Running);
}

// The client started anew during a customer's session puts back the state taken before any customer, kept in a
// file, on the server it was taken of alone.
TEST_F(XServerResetTest, TheFirstStateOutlivesARestartOnTheSameServerOnly)
{
    test::XvfbServer other;
    ASSERT_FALSE(other.display().isEmpty());
    // Holds the second server open between the tools' short connections. Declared after the
    // server, it is closed before the server goes.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> otherKept(
        xcb_connect(other.display().constData(), nullptr), xcb_disconnect);
    // Takes the display as an argument, because two servers are in play and DISPLAY names only one
    // of them.
    const auto bell = [this](const QByteArray& display) {
        return output(QStringLiteral("xset"), {QStringLiteral("-display"), QString::fromLatin1(display), QStringLiteral("q")})
            .section(QStringLiteral("bell percent:"), 1, 1)
            .section(QLatin1Char('\n'), 0, 0);
    };
    const auto setBell = [this](const QByteArray& display, const char* percent) {
        return run(QStringLiteral("xset"),
            {QStringLiteral("-display"), QString::fromLatin1(display), QStringLiteral("b"), QLatin1String(percent)});
    };
    struct FileCase {
        const char* what;
        std::function<bool(const QString& file)> keep; // the file as the earlier client left it
        // Whether the file is to be used; if not, the bell stays as the restarted client found it.
        bool putBack;
    };
    const FileCase cases[] = {
        {"taken of this server",
            [&](const QString& file) { return XServerReset(xvfb->display(), file).takeBaseline(); }, true},
        {"taken of another server",
            [&](const QString& file) {
                // Sets a bell of its own, so a state wrongly taken from the other server would
                // show as 22, unlike both the 11 and the 77 used here.
                return setBell(other.display(), "22") && XServerReset(other.display(), file).takeBaseline();
            },
            false},
        {"that does not parse",
            [&](const QString& file) {
                // Starts with the right four bytes, so the file gets past the magic number and has
                // to be refused for what follows.
                QFile f(file);
                return f.open(QIODevice::WriteOnly) && f.write("XRs2 but not a state") > 0;
            },
            false},
    };
    for (const FileCase& k : cases) {
        SCOPED_TRACE(k.what);
        // A new folder for each case, so no file of an earlier one is found.
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("baseline"));
        // The order matters: 11 is set before the file is made, 77 after it. A bell of 11 at the
        // end shows that the file was used, 77 that it was ignored.
        ASSERT_TRUE(setBell(xvfb->display(), "11"));
        const QString before = bell(xvfb->display());
        ASSERT_TRUE(k.keep(file));
        ASSERT_TRUE(setBell(xvfb->display(), "77"));
        const QString changed = bell(xvfb->display());
        ASSERT_NE(changed, before);

        // A new object has no state in memory, like a client just started, so its reset turns to
        // the file.
        XServerReset restarted(xvfb->display(), file);
        QString error;
        EXPECT_TRUE(restarted.reset(&error)) << error.toStdString();
        // With the file ignored, the reset takes the present state as its baseline and succeeds,
        // so the bell stays at 77.
        EXPECT_EQ(bell(xvfb->display()), k.putBack ? before : changed);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        // Holds for the ignored files too, since the baseline then taken is written over them:
        // even the one made above with ordinary permissions ends up readable and writable by its
        // owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before the test framework: started with one of the window options, this program acts
    // as the one that leaves a window and returns its exit code. A negative result means an
    // ordinary test run.
    if (const int left = test::runLeftWindow(argc, argv); left >= 0)
        return left;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
