#pragma once

#include "platform/xreset/XConnection.h"

#include <QList>

namespace cafe::xreset {

// Each keyboard's whole keymap and XKB controls (AccessX, repeat, per-key repeat), and the core keyboard's and
// pointer's controls (click, bell, LEDs, auto-repeat, acceleration).
struct KeyboardState {
    struct Keyboard {
        quint16 id = 0;
        QByteArray keymap; // as xkbcomp writes it
        QByteArray controls; // the XKB controls reply
    };
    QList<Keyboard> keyboards;
    QByteArray keyboardControl;
    QByteArray pointerControl;
};

// `keyboards`: the input devices that are keyboards (the core one alone without XInput). False with the reason when
// a keymap could not be read.
bool readKeyboards(Connection& x, const QByteArray& display, bool xkb, const QList<quint16>& keyboards,
    KeyboardState& state, QString* error);
// `present`: the keyboards still plugged in (the core one always is).
void putBackKeyboards(
    Connection& x, const QByteArray& display, const KeyboardState& base, const QList<quint16>& present);

QDataStream& operator<<(QDataStream& out, const KeyboardState& state);
QDataStream& operator>>(QDataStream& in, KeyboardState& state);

} // namespace cafe::xreset
