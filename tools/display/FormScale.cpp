#include "tools/display/FormScale.h"

#include "common/Regional.h"

#include <cmath>

namespace cafe::display {

FormLayout storeFormLayout(const QSize& outer, const QList<ControlState>& controls)
{
    FormLayout layout{outer, {}};
    for (const ControlState& c : controls)
        layout.controls << ControlState{c.geometry, Regional::roundHalfEven(c.fontSize, 0)};
    return layout;
}

QList<ControlState> scaleFormLayout(const FormLayout& stored, const QSize& outer, bool scaleFonts,
                                    const QList<ControlState>& current)
{
    QList<ControlState> result = current;
    if (stored.size.width() <= 0 || stored.size.height() <= 0)
        return result;
    const double xRatio = (1.0 / stored.size.width()) * outer.width();
    const double yRatio = (1.0 / stored.size.height()) * outer.height();
    for (int i = 0; i < stored.controls.size() && i < result.size(); ++i) {
        const QRect& g = stored.controls.at(i).geometry;
        result[i].geometry = QRect(int(std::floor(g.left() * xRatio)), int(std::floor(g.top() * yRatio)),
                                   int(std::floor(g.width() * xRatio)), int(std::floor(g.height() * yRatio)));
        if (scaleFonts) {
            const double size = std::floor((xRatio + yRatio) / 2 * stored.controls.at(i).fontSize);
            if (size >= 1)
                result[i].fontSize = size;
        }
    }
    return result;
}

} // namespace cafe::display
