/*
 * Prepares the price text and the label layout of the display window and times its change between
 * shown and minimised. load() must come first: it reads the settings, stores the layout that later
 * scaling starts from, and creates the timers. activate() then adds price and footer, and
 * resized() scales again for each new size. Two one-second timers take turns, each stopping itself
 * and starting the other when its phase ends. The view is told of all this through signals only.
 */
#include "tools/display/DisplayPresenter.h"

#include "common/Regional.h"
#include "platform/ObjectFactory.h"
#include "tools/display/DisplaySettings.h"
#include "tools/display/StartPresenter.h"

#include <cmath>

namespace cafe::display {

using namespace std::chrono_literals;

// In standard mode a rate of 0.05 per minute is shown as 3 per hour, and a failed read keeps the
// previous line. Otherwise the line tells how many whole minutes the base amount buys: 1 at a rate
// of 0.03 gives 33. The amount itself is put in front only when there is no header.
QString priceLine(bool standard, double moneyBase, std::optional<double> rate, const QString& header,
                  const QString& previous)
{
    if (standard)
        return rate ? Regional::currencyText(*rate * 60) + QStringLiteral("/h") : previous;
    // A rate of 0 or a failed read leaves the number out rather than show "inf".
    QString minutes;
    if (rate && *rate != 0) {
        // Rounds down, so a minute that is only partly paid for is not promised. A tiny rate can
        // still overflow the division to infinity, which the next check catches.
        const double value = std::floor(moneyBase / *rate);
        if (std::isfinite(value))
            minutes = Regional::numberText(value);
    }
    if (header.isEmpty())
        return Regional::currencyText(moneyBase) + QStringLiteral(" = ") + minutes + QStringLiteral(" Minuten");
    return minutes + QStringLiteral(" Minuten");
}

namespace {

// Turns any exception, whether from creating the engine or from the query, into an empty result,
// so a timer tick never throws because of the database.
std::optional<double> currentRate(const QString& database)
{
    try {
        auto engine = ObjectFactory::createDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"));
        return engine->getCurrentRate(database);
    } catch (...) {
        return std::nullopt;
    }
}

// The design: left, top, width, height in twips and the font size in points.
struct DesignControl {
    int left, top, width, height;
    double fontSize;
};
// The order must match the Control enum and the sizes array in load(), since all three are used
// with the same index.
constexpr DesignControl kDesign[3] = {
    {0, 315, 5325, 1905, 99.75},  // lblAdditionalText
    {0, 2415, 5340, 1860, 150},   // lblDisplay
    {0, 4410, 5340, 1830, 9.75},  // lblAdditionalText2
};
constexpr int kDesignWidth = 5400, kDesignHeight = 6405;

} // namespace

DisplayPresenter::DisplayPresenter(Clock& clock, const FontChoice& font, double dpi, QObject* parent)
    : QObject(parent), m_clock(clock), m_font(font), m_dpi(dpi)
{
}

DisplayPresenter::~DisplayPresenter() = default;

// At 96 dpi a pixel is 15 twips, so 5400 x 6405 twips make 360 x 427 pixels.
QSize DisplayPresenter::designSize() const
{
    return QSize(twipsToPixels(kDesignWidth, m_dpi), twipsToPixels(kDesignHeight, m_dpi));
}

void DisplayPresenter::load()
{
    using namespace ModRegistry;
    m_size = designSize();
    m_controls.clear();
    for (const DesignControl& d : kDesign)
        m_controls << ControlState{QRect(twipsToPixels(d.left, m_dpi), twipsToPixels(d.top, m_dpi),
                                         twipsToPixels(d.width, m_dpi), twipsToPixels(d.height, m_dpi)),
                                   d.fontSize};
    m_backColor = getBackColor();
    const QString sizes[3] = {getTextSizeAdditionalText(), getTextSizeDisplay(), getFootNoteTextSize()};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // Text that is no number, or a size below 1, leaves the design's font size in place: "24"
        // replaces 99.75, "0" does not.
        const double size = Regional::parseNumber(sizes[i].trimmed(), &ok);
        if (ok && std::isfinite(size) && size >= 1)
            m_controls[i].fontSize = size;
    }
    // Taken after the font sizes from the settings are in, so that scaling starts from those and
    // not from the bare design.
    m_stored = storeFormLayout(m_size, m_controls);
    m_headerColor = getForeColorAdditionalText();
    m_priceColor = getForeColorTimeDisplay();
    m_headerText = getAdditionalText();
    m_foreGroundSecondsLeft = getTimeForeGround();
    m_backGroundSecondsLeft = getTimeBackGround();
    m_minimised = false;

    m_timer = m_clock.every(60000ms, [this] { refreshPrice(); });
    m_timerFront = m_clock.every(3000ms, [this] { Q_EMIT raiseRequested(); });
    m_timerSetBackGround = m_clock.every(1000ms, [this] { backGroundTick(); });
    m_timerSetForeGround = m_clock.every(1000ms, [this] { foreGroundTick(); });
    // The display starts in its shown phase, so only the timer that ends this phase may run.
    m_timerSetForeGround->stop();
    Q_EMIT changed();
}

void DisplayPresenter::refreshPrice()
{
    using namespace ModRegistry;
    const bool standard = getStandardOption();
    const QString database = getDatabaseName();
    // The current text goes in as the previous one, which is how a failed read in standard mode
    // leaves the price standing.
    m_priceText = priceLine(standard, standard ? 0.0 : getMoneyBase(), currentRate(database), getAdditionalText(),
                            m_priceText);
    Q_EMIT changed();
}

void DisplayPresenter::activate()
{
    refreshPrice();
    m_footerText = ModRegistry::getAdditionalText2();
    m_fontApplied = true;
    // Scales from m_stored, which only load() sets, so each size is worked out from the same
    // starting layout.
    m_controls = scaleFormLayout(m_stored, m_size, true, m_controls);
    Q_EMIT changed();
}

void DisplayPresenter::resized(const QSize& outer)
{
    m_size = outer;
    m_controls = scaleFormLayout(m_stored, m_size, true, m_controls);
    Q_EMIT changed();
}

void DisplayPresenter::keyPressed()
{
    // Dropping the timers before the signal ensures that no tick follows the close request. Only
    // another load() creates them again.
    m_timer.reset();
    m_timerFront.reset();
    m_timerSetBackGround.reset();
    m_timerSetForeGround.reset();
    Q_EMIT closeRequested();
}

bool DisplayPresenter::startsDrag(Qt::MouseButtons buttons, Control control)
{
    // Compares the whole button set, so left and right held together do not start a drag.
    return buttons == Qt::LeftButton && control != Footer;
}

void DisplayPresenter::backGroundTick()
{
    // Counts down to below zero: N seconds give N + 1 ticks.
    if (m_foreGroundSecondsLeft-- > 0)
        return;
    // With 2 seconds set, the ticks see 2, 1 and 0, and the third one minimises. A setting of 0 or
    // less minimises on the first tick.
    m_minimised = true;
    m_timerSetBackGround->stop();
    m_timerSetForeGround->start();
    // Read anew at each change of phase, so an altered setting applies from the next phase on.
    m_backGroundSecondsLeft = ModRegistry::getTimeBackGround();
    Q_EMIT minimiseRequested();
}

// The counterpart for the minimised phase, with the same counting: it brings the window back and
// hands over to the other timer.
void DisplayPresenter::foreGroundTick()
{
    if (m_backGroundSecondsLeft-- > 0)
        return;
    m_minimised = false;
    m_timerSetForeGround->stop();
    m_timerSetBackGround->start();
    m_foreGroundSecondsLeft = ModRegistry::getTimeForeGround();
    Q_EMIT maximiseRequested();
}

} // namespace cafe::display
