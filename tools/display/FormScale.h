#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace cafe::display {

// One control's place and font size.
struct ControlState {
    QRect geometry;
    double fontSize = 0;
    bool operator==(const ControlState&) const = default;
};

// The layout a window's later sizes are scaled from: its outer size and each control's place and whole font size.
struct FormLayout {
    QSize size;
    QList<ControlState> controls;
};

// Font sizes are kept rounded to whole points, halves to even.
FormLayout storeFormLayout(const QSize& outer, const QList<ControlState>& controls);
// Each value is the stored one times the ratio of the sizes, rounded down; a font size that would fall below
// one point keeps the current size. `current` gives the sizes to keep.
QList<ControlState> scaleFormLayout(const FormLayout& stored, const QSize& outer, bool scaleFonts,
                                    const QList<ControlState>& current);

} // namespace cafe::display
