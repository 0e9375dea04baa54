/*
 * Loads the rates into the dialog, checks what is typed and stores it together with the wait, the
 * rate mode and the minimum amount. The flag m_read links the parts: Form_Load sets it during
 * construction, and without it show unloads the dialog and cmdOK_Click does nothing. OK runs in a
 * fixed order: check the boxes, ask about the restart, store the rates, write the employee's end
 * time, unload, end the program. A refusal or failure at one step stops those after it.
 */
#include "admin/sales/SetRate.h"

#include "admin/core/BackgroundCall.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "common/Clock.h"
#include "common/Regional.h"
#include "platform/ObjectFactory.h"

#include <cmath>

namespace cafe::admin {

namespace {

const QString waitBox = QStringLiteral("txtWaitForRecalcAfterLogin");
const QString slider = QStringLiteral("SlideWait");
const QString linear = QStringLiteral("optDynamicLinear");

QString rateText(double value)
{
    return Regional::numberText(Regional::roundHalfEven(value, 2));
}

} // namespace

SetRate::SetRate(Services services, modDataAccess& data, modGeneral& general, Clock& clock,
    std::function<void()> endProgram, QObject* parent)
    : DialogPresenter(QStringLiteral("frmSetRate"), QStringLiteral("Stundensätze"), services, parent),
      m_data(data),
      m_general(general),
      m_clock(clock),
      m_endProgram(std::move(endProgram))
{
    setField(waitBox, QStringLiteral("1"));
    Form_Load();
}

QString SetRate::hintText()
{
    return QStringLiteral("Sie bearbeiten jetzt die Stundensätze Ihres Cafes. Für eine Preisstaffelung wählen sie "
                          "'Progressiver Stundensatz'");
}

QString SetRate::restartQuestionText()
{
    return QStringLiteral("Sie müssen jetzt die Applikation neu Starten. Sind Sie sicher?");
}

void SetRate::Form_Load()
{
    // Rates that could not be read leave the boxes empty and the dialog closed: a 0 shown would be stored by OK.
    const auto stored = m_data.dbReadRateSettings();
    m_read = stored.has_value();
    if (!stored)
        return;
    setField(QStringLiteral("txtMinRate"), rateText(stored->minRate));
    setField(QStringLiteral("txtMaxRate"), rateText(stored->maxRate));
    setField(QStringLiteral("txtCurrentRate"), rateText(stored->currentRate));
    setField(QStringLiteral("txtMinAmountForTouristAccount"), rateText(stored->touristMinimum));
    // Milliseconds become whole seconds by integer division: 5000 gives 5, and 1500 gives 1. On
    // saving, cmdOK_Click multiplies by 1000 again.
    const int wait = stored->waitForRecalcMs / 1000;
    setField(waitBox, QString::number(wait));
    setField(slider, wait);
    // Upper or lower case does not matter. Any text other than LINEAR selects the exponential
    // option.
    const bool isLinear = stored->dynamicMode.toUpper() == QLatin1String("LINEAR");
    setField(linear, isLinear);
    setField(QStringLiteral("optDynamicExponetial"), !isLinear);
}

void SetRate::show(bool modal)
{
    if (!m_read) {
        unload();
        return;
    }
    DialogPresenter::show(modal);
}

void SetRate::onChange(const QString& control)
{
    // The link runs one way: moving the slider rewrites the box, while typing in the box does not
    // move the slider. The value that cmdOK_Click stores comes from the box.
    if (control == slider)
        setField(waitBox, QString::number(field(slider).toInt()));
}

void SetRate::cmdProgressiveRate_Click()
{
    m_general.showProgressiveRate();
}

void SetRate::cmdOK_Click()
{
    if (!m_read)
        return;
    // The input is checked before the program asks to end: a refused box keeps the dialog open.
    double minRate = 0, maxRate = 0, currentRate = 0, wait = 0, minimum = 0;
    const bool typed = attempt(Icon::Exclamation, [&] {
        // Typed per hour, stored per minute: 6.00 becomes 0.1. The minimum further down is an
        // amount, not a rate, and is not divided.
        minRate = typedAmount(QStringLiteral("txtMinRate"), QStringLiteral("Mindest Stundensatz")) / 60;
        maxRate = typedAmount(QStringLiteral("txtMaxRate"), QStringLiteral("Maximaler Stundensatz")) / 60;
        currentRate = typedAmount(QStringLiteral("txtCurrentRate"), QStringLiteral("Aktueller Stundensatz")) / 60;
        // Whole seconds, at most an hour; the slider beside the box shows one minute.
        wait = typedQuantity(waitBox, QStringLiteral("Wartezeit für Satzupdate nach Login [sec.]"), 0, 3600) * 1000.0;
        minimum = typedAmount(
            QStringLiteral("txtMinAmountForTouristAccount"), QStringLiteral("Minimum für Tourist Accounts"));
    });
    if (!typed)
        return;
    // Any answer but Yes returns with nothing stored and the dialog still open.
    if (m_s.prompter.ask(Question{Icon::Exclamation, QStringLiteral("Zorvane"), restartQuestionText(),
            Buttons::YesNo, 0})
        != Answer::Yes)
        return;
    // The wait is a double in milliseconds, 30 seconds giving 30000.0, and is rounded to an int
    // for the call. The limit of 3600 seconds keeps it at 3600000 or less, well inside an int.
    const bool stored = attempt(Icon::Exclamation, [&] {
        const QString mode = isChecked(linear) ? QStringLiteral("Linear") : QStringLiteral("Exponential");
        BackgroundCall::run([&] {
            ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName())
                ->setRateAs(ModGlobal::getLoggedInSecurityLevel(), ModGlobal::getDataBasePath(), minRate, maxRate,
                    currentRate, int(std::lround(wait)), mode, minimum);
        });
    });
    if (!stored)
        return;
    // The rates are already stored here. If writing the end time fails, they stay stored, but the
    // dialog remains and m_endProgram is not called.
    const bool closed = attempt(Icon::Exclamation, [&] {
        m_data.dbSetEmployeeLogDateEnd(
            ModGlobal::getLoggedInEmployeeID(), ModGlobal::getLoginTime(), Regional::dateText(m_clock.now()));
    });
    if (!closed)
        return;
    unload(true);
    // Calling an empty std::function would throw.
    if (m_endProgram)
        m_endProgram();
}

} // namespace cafe::admin
