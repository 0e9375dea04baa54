/*
 * Pauses new print jobs of this workstation, waits until their page count is final, then resumes
 * or cancels them by the customer's answer. The login's price string sets the phase, and the phase
 * decides whether a survey does nothing, asks, or just collects held jobs. A job travels from
 * controlPrintJobs through askWhenSpooled and poll to ask. The handled list and the highest
 * surveyed identifiers keep it from being taken twice. Waiting is done with clock timers and an
 * answer callback, not with a blocking loop.
 */
#include "client/print/PrintJobControl.h"

#include "client/core/LanguageTable.h"
#include "client/session/ClientSession.h"
#include "common/RecordString.h"
#include "common/Regional.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace cafe::client {
namespace {

// The statuses at which a held job is asked about: its page count is final.
constexpr std::array<int, 5> settled{PrintJobStatus::None, PrintJobStatus::Paused,
    PrintJobStatus::Paused | PrintJobStatus::Printing,
    PrintJobStatus::Paused | PrintJobStatus::Deleting | PrintJobStatus::Printing,
    PrintJobStatus::Paused | PrintJobStatus::Error | PrintJobStatus::Deleting | PrintJobStatus::Printing};

// The whole status must match, not one bit of it: Paused alone is settled, Paused with Spooling is
// not.
bool isSettled(int status)
{
    return std::find(settled.begin(), settled.end(), status) != settled.end();
}

// A field that is absent, unreadable or not finite counts as 0.
float singleOf(const QStringList& fields, int index)
{
    if (index >= fields.size())
        return 0;
    bool ok = false;
    const double value = Regional::parseNumber(fields[index].trimmed(), &ok);
    return ok && std::isfinite(value) ? float(value) : 0.0f;
}

// A single as Basic shows it: seven significant digits.
double shownSingle(float value)
{
    // 0.1f widened to double is 0.10000000149; seven digits bring it back to 0.1.
    return QString::number(double(value), 'g', 7).toDouble();
}

} // namespace

// The functions refer to the session, which must outlive the context. They read it at each call,
// so an address learned at login is seen later.
PrintContext sessionPrintContext(ClientSession& session)
{
    return PrintContext{[&session] { return session.getLocalComputerName(); },
        [&session] { return session.state().getComputerIP(); },
        [&session] { return session.state().getLanguageTable(); }};
}

PrintManagement PrintManagement::parse(const QString& printManagement)
{
    const QStringList fields = printManagement.split(RecordString::separator());
    PrintManagement values;
    values.colorPrinterName = fields.value(0);
    values.colorPagePrice = singleOf(fields, 1);
    values.bwPrinterName = fields.value(2);
    values.bwPagePrice = singleOf(fields, 3);
    bool ok = false;
    // An unreadable truth value leaves print control off, as does a string of fewer than five
    // fields.
    values.active = fields.size() > 4 && Regional::parseBool(fields[4], &ok) && ok;
    return values;
}

// One held job that is still spooling. It owns its timer, and m_waiting keeps it alive between
// polls.
struct PrintJobControl::Waiting {
    QString printer;
    int id = 0;
    int polls = 0;
    std::unique_ptr<Timer> timer;
};

// Clock, screens and spooler are kept by reference and must outlive this object.
PrintJobControl::PrintJobControl(Clock& clock, ClientScreens& screens, PrintSpooler& spooler, PrintContext context)
    : m_clock(clock)
    , m_screens(screens)
    , m_spooler(spooler)
    , m_context(std::move(context))
    , m_alive(std::make_shared<bool>(true))
{
}

// Answers may still arrive after this; they see through the flag that the object is gone.
PrintJobControl::~PrintJobControl()
{
    *m_alive = false;
}

void PrintJobControl::takePrices(const QString& printManagement)
{
    m_values = PrintManagement::parse(printManagement);
    m_phase = m_values.active ? Phase::Asking : Phase::Off;
}

void PrintJobControl::applyPrintManagement(const QString& printManagement)
{
    // Prices come first, but the cleanup below runs in every phase, even Off. The handled list and
    // the surveyed identifiers are kept across logins.
    takePrices(printManagement);
    // Jobs held for prices unknown are leftovers too.
    m_held.clear();
    for (const QString& printer : m_spooler.printers())
        cancelOwnPrintJobs(printer);
}

void PrintJobControl::printManagementUnread()
{
    // Prices unknown are never taken as print control off: a job would print unasked.
    m_phase = Phase::Holding;
    m_held.clear();
    for (const QString& printer : m_spooler.printers())
        cancelOwnPrintJobs(printer);
}

void PrintJobControl::printManagementRead(const QString& printManagement)
{
    // A late result counts only while jobs are being held; otherwise the prices already taken
    // stay.
    if (m_phase != Phase::Holding)
        return;
    takePrices(printManagement);
    // The list is emptied before the loop, so a call that comes back into this object cannot take
    // the same jobs again.
    for (const auto& [printer, id] : std::exchange(m_held, {})) {
        if (m_phase == Phase::Asking)
            askWhenSpooled(printer, id);
        else
            m_spooler.resume(printer, id);
    }
}

void PrintJobControl::cancelOwnPrintJobs(const QString& printer)
{
    for (const PrintJob& job : m_spooler.jobs(printer, PrintSpooler::maxJobsPerSurvey))
        if (belongsToThisWorkstation(job.machineName))
            m_spooler.cancel(printer, job.id);
}

void PrintJobControl::controlAllPrinters()
{
    if (m_phase == Phase::Off)
        return;
    for (const QString& printer : m_spooler.printers())
        controlPrintJobs(printer);
}

void PrintJobControl::controlPrintJobs(const QString& printer)
{
    // Checked here as well, because this method is also called without controlAllPrinters.
    if (m_phase == Phase::Off)
        return;
    // Only jobs that came since the last survey of this printer can be new: the older ones were looked at.
    const QList<PrintJob> jobs =
        m_spooler.jobs(printer, PrintSpooler::maxJobsPerSurvey, m_surveyedUpTo.value(printer));
    for (const PrintJob& job : jobs) {
        // Raised for other workstations' jobs too, and by maximum, so the order of the list does
        // not matter.
        m_surveyedUpTo[printer] = std::max(m_surveyedUpTo.value(printer), job.id);
        if (m_handled.contains(job.id) || !belongsToThisWorkstation(job.machineName))
            continue;
        // Recorded before the pause, so a job that refuses it is not tried again.
        m_handled.append(job.id);
        // A job already printing cannot be held: it is not asked about.
        if (!m_spooler.pause(printer, job.id))
            continue;
        if (m_phase == Phase::Holding)
            m_held.append({printer, job.id});
        else
            askWhenSpooled(printer, job.id);
    }
}

void PrintJobControl::askWhenSpooled(const QString& printer, int id)
{
    auto waiting = std::make_shared<Waiting>();
    waiting->printer = printer;
    waiting->id = id;
    // Stored before the first poll, because poll removes the entry again if the job is already
    // settled.
    m_waiting.push_back(waiting);
    poll(waiting);
}

// One look at a held job: asked about once its spooling is over; dropped when it vanished or spools too long.
void PrintJobControl::poll(const std::shared_ptr<Waiting>& waiting)
{
    const auto job = m_spooler.job(waiting->printer, waiting->id);
    const bool vanished = !job || job->gone;
    // Polls are counted by timer ticks: 600 ticks of 100 ms reach the bound of 60000 ms.
    const bool overdue = waiting->polls * spoolPollInterval >= spoolWaitBound;
    if (vanished || overdue || isSettled(job->status)) {
        m_waiting.remove(waiting);
        // A job settled just at the bound is still asked about. One still spooling then stays
        // paused without a question.
        if (!vanished && isSettled(job->status))
            ask(waiting->printer, waiting->id);
        return;
    }
    if (!waiting->timer) {
        // The record owns the timer, so a strong reference in the callback would keep both alive
        // forever.
        std::weak_ptr<Waiting> weak = waiting;
        waiting->timer = m_clock.every(spoolPollInterval, [this, weak] {
            if (auto w = weak.lock()) {
                ++w->polls;
                poll(w);
            }
        });
    }
}

void PrintJobControl::ask(const QString& printer, int id)
{
    const int pages = m_spooler.pageCount(printer, id);
    // With no language table the message key itself becomes the text.
    const QString text = messageText(m_context.languageTable ? m_context.languageTable() : QStringList(),
        QLatin1String(warningKey))
                             .replace(QLatin1Char('$'), priceText(priceOf(printer, pages)));
    std::weak_ptr<bool> alive = m_alive;
    m_screens.showMessage(MessageRequest{text, true, true, QStringLiteral("cmdCancel")},
        [this, alive, printer, id](DialogAnswer answer) {
            auto living = alive.lock();
            if (!living || !*living)
                return;
            // Any answer other than Cancel releases the job.
            if (answer == DialogAnswer::Cancel)
                m_spooler.cancel(printer, id);
            else
                m_spooler.resume(printer, id);
        });
}

int PrintJobControl::jobsWaitingForSpooler() const
{
    return int(m_waiting.size());
}

bool PrintJobControl::belongsToThisWorkstation(const QString& machineName)
{
    if (machineName.isEmpty())
        return false; // the spooler did not show whose job it is
    // Backslashes go wherever they stand, so \\pc07 compares as PC07.
    const QString name = QString(machineName).remove(QLatin1Char('\\')).toUpper();
    const QString computer = m_context.computerName ? m_context.computerName().toUpper() : QString();
    const QString ip = m_context.computerIP ? m_context.computerIP().toUpper() : QString();
    // An unknown name or address is empty and must not match a name that consisted of backslashes
    // alone.
    if ((!computer.isEmpty() && name == computer) || (!ip.isEmpty() && name == ip))
        return true;
    return m_spooler.ownMachineNames().contains(machineName, Qt::CaseInsensitive);
}

float PrintJobControl::priceOf(const QString& printer, int pages) const
{
    const bool color = printer.toUpper() == m_values.colorPrinterName.toUpper();
    // Any printer other than the colour printer takes the other price.
    const float price = float(pages) * (color ? m_values.colorPagePrice : m_values.bwPagePrice);
    // Cut to seven digits before rounding: 0.045f is really 0.0450000018 and would round to 0.05,
    // while as 0.045 it goes to the even cent, 0.04.
    return float(Regional::roundHalfEven(shownSingle(price), 2));
}

QString PrintJobControl::priceText(float price)
{
    return Regional::numberText(shownSingle(price));
}

} // namespace cafe::client
