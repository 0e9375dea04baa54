#include "tools/screenshots/Shot.h"

#include <QLabel>

namespace cafe::screenshots {

// The window of the headless smoke test: one label.
void addSmokeShots(QList<Shot>& shots)
{
    shots.append({QStringLiteral("smoke"), [](const DemoCafe&) -> QWidget* {
                      auto* label = new QLabel(QStringLiteral("Cafe"));
                      label->setObjectName(QStringLiteral("lblSmoke"));
                      label->setMinimumSize(200, 80);
                      label->setAlignment(Qt::AlignCenter);
                      return label;
                  }});
}

} // namespace cafe::screenshots
