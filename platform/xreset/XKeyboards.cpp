/*
 * Saves and restores keyboards by two routes: whole keymaps go through the external keymap
 * compiler as text, while the XKB controls and the core keyboard and pointer controls go over the
 * connection as raw replies. readKeyboards fills a KeyboardState and gives up at the first keymap
 * it can't get. putBackKeyboards loads the keymaps, then the core controls, then each keyboard's
 * XKB controls, an order that matters because a later step overwrites what an earlier one brought
 * along. Without XKB only the core controls are read, and the list of keyboards stays empty.
 */
#include "platform/xreset/XKeyboards.h"

#include <QProcess>

// The header has a field named `explicit`, a keyword in C++. The macro renames it just while the
// header is read.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

namespace cafe::xreset {

namespace {

// The keymap compiler of the X server's own packages, by its fixed path: it reads and writes a whole keymap, which
// takes hundreds of requests by hand. It reaches the server by the display and the cookie this process uses.
const char* const KeymapCompiler = "/usr/bin/xkbcomp";
// Limits each single wait, not the whole run: a compiler that keeps writing output may take
// longer.
constexpr int CompilerWaitMs = 60000;

QStringList deviceArguments(quint16 id)
{
    // Without -i the compiler works on the core keyboard, so that id needs no argument.
    return id == XCB_XKB_ID_USE_CORE_KBD ? QStringList() : QStringList {QStringLiteral("-i"), QString::number(id)};
}

QString displayName(const QByteArray& display)
{
    return QString::fromLocal8Bit(display.isEmpty() ? qgetenv("DISPLAY") : display);
}

bool runCompiler(const QStringList& arguments, const QByteArray& input, QByteArray* output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // Messages are dropped, so they can't mix with the keymap on standard output; success is
    // judged by the exit code alone.
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QString::fromLatin1(KeymapCompiler), arguments);
    if (!p.waitForStarted(CompilerWaitMs))
        return false;
    p.write(input);
    // The compiler reads its input up to the end of file, so without this it would wait for more.
    p.closeWriteChannel();
    QByteArray out;
    // Output is drained while the process runs. The wait also returns false once the process has
    // ended or 60 seconds pass without output, so the state is looked at again below.
    while (p.state() != QProcess::NotRunning && p.waitForReadyRead(CompilerWaitMs))
        out += p.readAllStandardOutput();
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(CompilerWaitMs)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    // Picks up what arrived between the last read in the loop and the end of the process.
    out += p.readAllStandardOutput();
    if (output)
        *output = out;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray keymapOf(const QByteArray& display, quint16 id)
{
    QByteArray keymap;
    // Source first, then destination: here the display is read and "-" sends the keymap to
    // standard output. putBackKeyboards names them the other way round. "-w 0" turns warnings off.
    const QStringList arguments = QStringList {QStringLiteral("-w"), QStringLiteral("0"), QStringLiteral("-xkb")}
        + deviceArguments(id) + QStringList {displayName(display), QStringLiteral("-")};
    return runCompiler(arguments, {}, &keymap) ? keymap : QByteArray();
}

void putBackControls(Connection& x, quint16 id, const QByteArray& baseControls)
{
    Reply<xcb_xkb_get_controls_reply_t> now(xcb_xkb_get_controls_reply(x.c, xcb_xkb_get_controls(x.c, id), nullptr));
    const auto base = fromRaw<xcb_xkb_get_controls_reply_t>(baseControls);
    // The first 8 bytes are the reply's header, whose sequence number differs from request to
    // request, so only what follows is compared. If the present controls can't be read, they are
    // set anyway.
    if (now && raw(*now).mid(8) == baseControls.mid(8))
        return;
    // The low 13 bits, one for each of XKB's on/off controls. Sent as the mask beside
    // enabledControls, it also switches off what was off: with enabledControls 0x1, bit 0 goes on
    // and the other twelve go off.
    const quint32 everyBoolean = 0x1fff;
    const quint32 everyControl = everyBoolean | XCB_XKB_CONTROL_GROUPS_WRAP | XCB_XKB_CONTROL_INTERNAL_MODS
        | XCB_XKB_CONTROL_IGNORE_LOCK_MODS | XCB_XKB_CONTROL_PER_KEY_REPEAT | XCB_XKB_CONTROL_CONTROLS_ENABLED;
    // The 0xff and 0xffff masks cover all 8 real and 16 virtual modifiers, so modifiers clear in
    // the base are cleared too.
    x.check(xcb_xkb_set_controls_checked(x.c, id, 0xff, base.internalModsRealMods, 0xff,
                base.ignoreLockModsRealMods, 0xffff, base.internalModsVmods, 0xffff, base.ignoreLockModsVmods,
                base.mouseKeysDfltBtn, base.groupsWrap, base.accessXOption, everyBoolean, base.enabledControls,
                everyControl, base.repeatDelay, base.repeatInterval, base.slowKeysDelay, base.debounceDelay,
                base.mouseKeysDelay, base.mouseKeysInterval, base.mouseKeysTimeToMax, base.mouseKeysMaxSpeed,
                base.mouseKeysCurve, base.accessXTimeout, base.accessXTimeoutMask, base.accessXTimeoutValues,
                base.accessXTimeoutOptionsMask, base.accessXTimeoutOptionsValues, base.perKeyRepeat),
        "the keyboard's controls");
}

void putBackCoreControls(Connection& x, const KeyboardState& base)
{
    Reply<xcb_get_keyboard_control_reply_t> now(
        xcb_get_keyboard_control_reply(x.c, xcb_get_keyboard_control(x.c), nullptr));
    if (now && !base.keyboardControl.isEmpty()) {
        const auto was = fromRaw<xcb_get_keyboard_control_reply_t>(base.keyboardControl);
        // The values must stand in the order of their mask bits, lowest first; the same holds for
        // the other value lists below.
        const quint32 sounds[] = {was.key_click_percent, was.bell_percent, was.bell_pitch, was.bell_duration};
        x.check(xcb_change_keyboard_control_checked(x.c,
                    XCB_KB_KEY_CLICK_PERCENT | XCB_KB_BELL_PERCENT | XCB_KB_BELL_PITCH | XCB_KB_BELL_DURATION, sounds),
            "the keyboard's click and bell");
        // Lights are numbered from 1 but their bits from 0: light 3 is bit 1 << 2 = 4.
        for (quint32 led = 1; led <= 32; ++led) {
            const quint32 bit = 1u << (led - 1);
            if ((now->led_mask & bit) == (was.led_mask & bit))
                continue;
            const quint32 values[] = {led, quint32((was.led_mask & bit) ? XCB_LED_MODE_ON : XCB_LED_MODE_OFF)};
            x.check(xcb_change_keyboard_control_checked(x.c, XCB_KB_LED | XCB_KB_LED_MODE, values),
                "the keyboard's lights");
        }
        for (quint32 key = x.minKey; key <= x.maxKey; ++key) {
            // One bit per keycode, eight to a byte: key 38 is byte 4, bit 6.
            const bool on = was.auto_repeats[key / 8] & (1 << (key % 8));
            if (on == bool(now->auto_repeats[key / 8] & (1 << (key % 8))))
                continue;
            const quint32 values[] = {key, quint32(on ? XCB_AUTO_REPEAT_MODE_ON : XCB_AUTO_REPEAT_MODE_OFF)};
            x.check(xcb_change_keyboard_control_checked(x.c, XCB_KB_KEY | XCB_KB_AUTO_REPEAT_MODE, values),
                "a key's repeat");
        }
        // With no key in the mask the mode applies to the keyboard as a whole and leaves the
        // per-key settings as they are.
        const quint32 repeat[] = {quint32(was.global_auto_repeat ? XCB_AUTO_REPEAT_MODE_ON : XCB_AUTO_REPEAT_MODE_OFF)};
        x.check(xcb_change_keyboard_control_checked(x.c, XCB_KB_AUTO_REPEAT_MODE, repeat), "the keyboard's repeat");
    }
    if (!base.pointerControl.isEmpty()) {
        const auto was = fromRaw<xcb_get_pointer_control_reply_t>(base.pointerControl);
        // The two closing ones say that both the acceleration and the threshold are to be changed.
        x.check(xcb_change_pointer_control_checked(x.c, qint16(was.acceleration_numerator),
                    qint16(was.acceleration_denominator), qint16(was.threshold), 1, 1),
            "the pointer's acceleration");
    }
}

} // namespace

bool readKeyboards(Connection& x, const QByteArray& display, bool xkb, const QList<quint16>& keyboards,
    KeyboardState& state, QString* error)
{
    if (Reply<xcb_get_keyboard_control_reply_t> control {
            xcb_get_keyboard_control_reply(x.c, xcb_get_keyboard_control(x.c), nullptr)})
        state.keyboardControl = raw(*control);
    if (Reply<xcb_get_pointer_control_reply_t> control {
            xcb_get_pointer_control_reply(x.c, xcb_get_pointer_control(x.c), nullptr)})
        state.pointerControl = raw(*control);
    state.keyboards.clear();
    if (!xkb)
        return true;
    for (const quint16 id : keyboards) {
        KeyboardState::Keyboard keyboard {id, keymapOf(display, id), {}};
        // An empty keymap is how keymapOf reports failure. `error` may be null, and the keyboards
        // read before this one stay in `state`.
        if (keyboard.keymap.isEmpty()) {
            if (error)
                *error = QStringLiteral("The keymap of keyboard %1 could not be read with %2")
                             .arg(id)
                             .arg(QLatin1String(KeymapCompiler));
            return false;
        }
        // Missing controls are no failure: they stay empty, and putBackKeyboards passes over them.
        if (Reply<xcb_xkb_get_controls_reply_t> controls {
                xcb_xkb_get_controls_reply(x.c, xcb_xkb_get_controls(x.c, id), nullptr)})
            keyboard.controls = raw(*controls);
        state.keyboards.append(keyboard);
    }
    return true;
}

void putBackKeyboards(
    Connection& x, const QByteArray& display, const KeyboardState& base, const QList<quint16>& present)
{
    // Filtered once for both loops below, keeping the order of the base.
    QList<KeyboardState::Keyboard> keyboards;
    for (const KeyboardState::Keyboard& keyboard : base.keyboards)
        if (keyboard.id == XCB_XKB_ID_USE_CORE_KBD || present.contains(keyboard.id))
            keyboards << keyboard;
    // A keymap read back is not the text loaded, so it is loaded each time rather than compared. The core
    // keyboard's first: loading it sets its keyboards' too.
    for (const KeyboardState::Keyboard& keyboard : keyboards) {
        const QStringList arguments = QStringList {QStringLiteral("-w"), QStringLiteral("0")}
            + deviceArguments(keyboard.id) + QStringList {QStringLiteral("-"), displayName(display)};
        // A keymap that fails to load is noted, and the remaining keyboards still get theirs.
        if (!runCompiler(arguments, keyboard.keymap, nullptr))
            x.failures << QStringLiteral("the keymap of keyboard %1").arg(keyboard.id);
    }
    // After the keymaps, which bring controls of their own.
    putBackCoreControls(x, base);
    for (const KeyboardState::Keyboard& keyboard : keyboards)
        if (!keyboard.controls.isEmpty())
            putBackControls(x, keyboard.id, keyboard.controls);
}

QDataStream& operator<<(QDataStream& out, const KeyboardState& state)
{
    out << state.keyboardControl << state.pointerControl << qint32(state.keyboards.size());
    for (const KeyboardState::Keyboard& keyboard : state.keyboards)
        out << keyboard.id << keyboard.keymap << keyboard.controls;
    return out;
}

QDataStream& operator>>(QDataStream& in, KeyboardState& state)
{
    // A count that can't be read stays 0, and a failed read inside the loop ends it.
    qint32 count = 0;
    in >> state.keyboardControl >> state.pointerControl >> count;
    state.keyboards.clear();
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        KeyboardState::Keyboard keyboard;
        in >> keyboard.id >> keyboard.keymap >> keyboard.controls;
        state.keyboards.append(keyboard);
    }
    return in;
}

} // namespace cafe::xreset
