#pragma once

#include "platform/xreset/XConnection.h"

#include <QList>

namespace cafe::xreset {

// The screens as RandR sets them: the screen's size, each CRTC's mode, position, rotation, outputs and gamma, the
// modes there are and those each output offers, the primary output, the monitors set by hand and each output's
// properties.
struct OutputState {
    struct Crtc {
        quint32 id = 0;
        QByteArray config; // position, mode, rotation, then the outputs
        QByteArray gamma; // size, then the red, green and blue ramps
    };
    struct Output {
        quint32 id = 0;
        QList<quint32> modes;
        Properties properties;
    };
    quint16 width = 0;
    quint16 height = 0;
    quint32 widthMm = 0;
    quint32 heightMm = 0;
    QList<Crtc> crtcs;
    QList<Output> outputs;
    QList<quint32> modes;
    quint32 primary = 0;
    QMap<xcb_atom_t, QByteArray> monitors; // those set by hand, each as it is sent
};

bool readOutputs(Connection& x, OutputState& state);
void putBackOutputs(Connection& x, const OutputState& base);

QDataStream& operator<<(QDataStream& out, const OutputState& state);
QDataStream& operator>>(QDataStream& in, OutputState& state);

} // namespace cafe::xreset
