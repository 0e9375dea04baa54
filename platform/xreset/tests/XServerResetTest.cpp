// The reset on a private X server, against what real programs leave there: xhost, xmodmap, xset, xprop, xinput,
// and programs of their own that leave a window behind.
#include "platform/xreset/XServerReset.h"

#include "testsupport/LeftWindow.h"
#include "testsupport/WaitFor.h"
#include "testsupport/XvfbServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <functional>

using namespace cafe;

namespace {

class XServerResetTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { xvfb = new test::XvfbServer; }
    static void TearDownTestSuite()
    {
        delete xvfb;
        xvfb = nullptr;
    }
    void SetUp() override
    {
        if (!xvfb || xvfb->display().isEmpty())
            GTEST_SKIP() << "needs Xvfb";
        qputenv("DISPLAY", xvfb->display());
        c = xcb_connect(xvfb->display().constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(c));
    }
    void TearDown() override
    {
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
        return p.waitForFinished(test::ProgramWaitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // A root-window property's value, or "none".
    QString rootProperty(const QString& name)
    {
        const QString text = output(QStringLiteral("xprop"), {QStringLiteral("-root"), name});
        return text.contains(QLatin1Char('=')) ? text : QStringLiteral("none");
    }
    QString output(const QString& program, const QStringList& arguments)
    {
        QProcess p;
        p.start(program, arguments);
        p.waitForFinished(test::ProgramWaitMs);
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    // This test program again, as a program of its own that leaves a window.
    QProcess* startWindow(const QString& name, bool retained)
    {
        auto* p = new QProcess;
        programs.append(p);
        p->start(QCoreApplication::applicationFilePath(),
            {retained ? QStringLiteral("--retained-window") : QStringLiteral("--window"), name});
        if (!retained)
            test::waitFor([p] { return p->canReadLine() || p->state() == QProcess::NotRunning; }, test::ProgramWaitMs);
        else
            p->waitForFinished(test::ProgramWaitMs);
        return p;
    }
    bool windowNamed(const char* name) { return test::rootHasWindowNamed(c, name); }

    static test::XvfbServer* xvfb;
    xcb_connection_t* c = nullptr;
    QList<QProcess*> programs;
};

test::XvfbServer* XServerResetTest::xvfb = nullptr;

// Each case: what a customer's program does, and what shows it (the same text before the change and after the
// reset, another one between).
struct Case {
    const char* what;
    std::function<bool(XServerResetTest&)> change;
    std::function<QString(XServerResetTest&)> look;
};

TEST_F(XServerResetTest, WhatAProgramLeftInTheServerIsPutBackAndWhatWasThereBeforeStays)
{
    const QString xhost = QStringLiteral("xhost");
    const QString xmodmap = QStringLiteral("xmodmap");
    const QString xset = QStringLiteral("xset");
    const QString xprop = QStringLiteral("xprop");
    const QString xinput = QStringLiteral("xinput");
    // A program of the desktop that ran before the workstation's start keeps its window.
    startWindow(QStringLiteral("desktop"), false);
    // A window kept in the server by a program that ended before the start (a customer's, when the workstation's
    // client was started anew during his session) goes all the same.
    ASSERT_EQ(startWindow(QStringLiteral("kept from before"), true)->exitCode(), 0);
    XServerReset reset;
    QString error;
    ASSERT_TRUE(reset.takeBaseline(&error)) << error.toStdString();

    const Case cases[] = {
        {"xhost +", [&](auto& t) { return t.run(xhost, {QStringLiteral("+")}); },
            [&](auto& t) { return t.output(xhost, {}); }},
        {"a host allowed by name", [&](auto& t) { return t.run(xhost, {QStringLiteral("+SI:localuser:nobody")}); },
            [&](auto& t) { return t.output(xhost, {}); }},
        {"a root-window property",
            [&](auto& t) {
                return t.run(xprop, {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("CAFE_LEFT"),
                                        QStringLiteral("8s"), QStringLiteral("-set"), QStringLiteral("CAFE_LEFT"),
                                        QStringLiteral("4111 1111 1111 1111")});
            },
            [&](auto& t) { return t.rootProperty(QStringLiteral("CAFE_LEFT")); }},
        {"a cut buffer",
            [&](auto& t) {
                return t.run(xprop, {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("CUT_BUFFER0"),
                                        QStringLiteral("8s"), QStringLiteral("-set"), QStringLiteral("CUT_BUFFER0"),
                                        QStringLiteral("secret")});
            },
            [&](auto& t) { return t.rootProperty(QStringLiteral("CUT_BUFFER0")); }},
        {"X resources",
            [&](auto& t) {
                return t.run(xprop, {QStringLiteral("-root"), QStringLiteral("-f"),
                                        QStringLiteral("RESOURCE_MANAGER"), QStringLiteral("8s"),
                                        QStringLiteral("-set"), QStringLiteral("RESOURCE_MANAGER"),
                                        QStringLiteral("*customization: -left")});
            },
            [&](auto& t) { return t.rootProperty(QStringLiteral("RESOURCE_MANAGER")); }},
        {"two keys swapped",
            [&](auto& t) {
                return t.run(xmodmap, {QStringLiteral("-e"), QStringLiteral("keycode 38 = z Z"), QStringLiteral("-e"),
                                          QStringLiteral("keycode 52 = a A")});
            },
            [&](auto& t) { return t.output(xmodmap, {QStringLiteral("-pke")}); }},
        {"a modifier cleared", [&](auto& t) { return t.run(xmodmap, {QStringLiteral("-e"), QStringLiteral("clear Lock")}); },
            [&](auto& t) { return t.output(xmodmap, {QStringLiteral("-pm")}); }},
        {"the pointer's buttons swapped",
            [&](auto& t) { return t.run(xmodmap, {QStringLiteral("-e"), QStringLiteral("pointer = 3 2 1")}); },
            [&](auto& t) { return t.output(xmodmap, {QStringLiteral("-pp")}); }},
        {"the screen saver",
            [&](auto& t) { return t.run(xset, {QStringLiteral("s"), QStringLiteral("7"), QStringLiteral("3")}); },
            [&](auto& t) { return t.output(xset, {QStringLiteral("q")}).section(QStringLiteral("Screen Saver"), 1, 1).left(120); }},
        {"the font path", [&](auto& t) { return t.run(xset, {QStringLiteral("fp="), QStringLiteral("built-ins")}); },
            [&](auto& t) { return t.output(xset, {QStringLiteral("q")}).section(QStringLiteral("Font Path"), 1, 1).left(120); }},
        {"the mouse switched off",
            [&](auto& t) { return t.run(xinput, {QStringLiteral("disable"), QStringLiteral("Xvfb mouse")}); },
            [&](auto& t) {
                return t.output(xinput, {QStringLiteral("list-props"), QStringLiteral("Xvfb mouse")})
                    .section(QStringLiteral("Device Enabled"), 1, 1).section(QLatin1Char('\n'), 0, 0);
            }},
        {"a window kept after its program ended", [&](auto& t) {
             return t.startWindow(QStringLiteral("left behind"), true)->exitCode() == 0 && t.windowNamed("left behind");
         },
            [&](auto& t) { return t.windowNamed("left behind") ? QStringLiteral("there") : QString(); }},
        {"a window of a program still connected", [&](auto& t) {
             return t.startWindow(QStringLiteral("still there"), false)->state() == QProcess::Running
                 && t.windowNamed("still there");
         },
            [&](auto& t) { return t.windowNamed("still there") ? QStringLiteral("there") : QString(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString before = k.look(*this);
        ASSERT_TRUE(k.change(*this));
        ASSERT_NE(k.look(*this), before);
        EXPECT_TRUE(reset.reset(&error)) << error.toStdString();
        EXPECT_TRUE(test::waitFor([&] { return k.look(*this) == before; }, test::ProgramWaitMs))
            << k.look(*this).toStdString();
        // What ran before the workstation's start, and the workstation's own connections, stay.
        EXPECT_TRUE(windowNamed("desktop"));
        EXPECT_FALSE(xcb_connection_has_error(c));
    }
    // All at once, in one reset.
    for (const Case& k : cases)
        ASSERT_TRUE(k.change(*this)) << k.what;
    EXPECT_TRUE(reset.reset(&error)) << error.toStdString();
    EXPECT_TRUE(reset.reset(&error)) << error.toStdString();
    EXPECT_FALSE(windowNamed("left behind"));
    EXPECT_FALSE(windowNamed("still there"));
    EXPECT_FALSE(windowNamed("kept from before"));
    EXPECT_TRUE(windowNamed("desktop"));
}

} // namespace

int main(int argc, char** argv)
{
    if (const int left = test::runLeftWindow(argc, argv); left >= 0)
        return left;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
