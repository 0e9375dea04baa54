#pragma once

#include "platform/xreset/XConnection.h"

#include <QList>

namespace cafe::xreset {

// The input devices: which master each slave hangs on, the masters there are, each device's buttons and
// properties (switched on or off, acceleration, coordinate matrix ...).
struct DeviceState {
    struct Device {
        quint16 id = 0;
        quint16 type = 0;
        quint16 attachment = 0;
        QByteArray name; // a device plugged in later may get the id of one pulled out
        QByteArray buttons;
        Properties properties;
    };
    QList<Device> devices;
};

void readDevices(Connection& x, DeviceState& state);
// Masters first: loading a master's keymap sets its slaves' too.
QList<quint16> keyboardsOf(const DeviceState& state);
void putBackDevices(Connection& x, const DeviceState& base);
// Those of `base` still plugged in.
QList<quint16> stillThere(Connection& x, const DeviceState& base);

QDataStream& operator<<(QDataStream& out, const DeviceState& state);
QDataStream& operator>>(QDataStream& in, DeviceState& state);

} // namespace cafe::xreset
