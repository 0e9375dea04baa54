/*
 * Puts together a rate text from two engine reads, the display string and the current rate, and
 * leaves the joining to rateDisplayText. Each read has its own try, so when one fails the other's
 * result is still used.
 */
#include "admin/core/RateDisplayText.h"

#include "admin/core/ModGlobal.h"
#include "common/Regional.h"
#include "platform/ObjectFactory.h"

namespace cafe::admin {

QString getRateDisplayText()
{
    QString text;
    double rate = 0;
    try {
        // In this process, not on the engine server.
        auto engine = ObjectFactory::createDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"));
        const QString path = ModGlobal::getDataBasePath();
        try {
            text = engine->createRateDisplay(path);
        } catch (const std::exception&) {
        }
        // The engine's rate is multiplied by 60 to give the hourly figure, so 0.05 becomes 3.00.
        try {
            rate = Regional::roundHalfEven(engine->getCurrentRate(path) * 60, 2);
        } catch (const std::exception&) {
        }
    } catch (const std::exception&) {
    }
    return rateDisplayText(text, rate);
}

QString rateDisplayText(QString display, double ratePerHour)
{
    const QString formatted = Regional::currencyText(Regional::roundHalfEven(ratePerHour, 2));
    if (!display.contains(formatted))
        display += QStringLiteral(" (") + formatted + QStringLiteral("/h)");
    return display;
}

} // namespace cafe::admin
