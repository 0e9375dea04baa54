/*
 * Turns the events of the call file into charged calls. The first event with a line and number
 * starts a price lookup, whose answer makes an entry; the next event with the same pair ends that
 * call. Each tick adds one second's price to the active entries and compares the total with the
 * account balance, while the booking takes the pending cost out of them. Ended entries stay in the
 * list until the reset, because their pending cost may not be booked yet.
 */
#include "client/phone/ExternalPhoneCalls.h"

#include "client/core/ClientSettings.h"
#include "client/phone/PhoneSeams.h"
#include "common/Clock.h"
#include "common/Regional.h"
#include "platform/windows/WindowRegistry.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace cafe::client {

namespace {
constexpr double SpentTolerance = 1e-9;
}

ExternalPhoneCalls::ExternalPhoneCalls(PhoneHost& host, WindowRegistry& windows, CallWindowFactory callWindows)
    : m_host(host), m_windows(windows), m_callWindows(std::move(callWindows))
{
}

ExternalPhoneCalls::~ExternalPhoneCalls() = default;

// Cuts the text at the first comma, then takes the first and third of the fields between
// semicolons. "L1;10:00;030123,x" gives line "L1" and number "030123". A missing field gives an
// empty string, so a short or empty line still yields an event.
ExternalPhoneCalls::Event ExternalPhoneCalls::parseCallFileText(const QString& firstLine)
{
    QString text = firstLine;
    const int comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text.truncate(comma);
    const QStringList fields = text.split(QLatin1Char(';'));
    Event e;
    e.line = fields.value(0).trimmed();
    e.number = fields.value(2).trimmed();
    return e;
}

void ExternalPhoneCalls::deleteCallFile(const QString& path)
{
    // Only a file the program wrote: never a folder or what a link points to.
    const QFileInfo info(path);
    if (!path.isEmpty() && info.isFile() && !info.isSymLink())
        QFile::remove(path);
}

void ExternalPhoneCalls::processIpCallFile()
{
    QString path;
    bool failed = false;
    Event event;
    QDateTime time;
    try {
        path = getIPCallFileSetting();
        // Without a path no call can be noticed, so the program is closed without a message and
        // the calls in the list are ended.
        if (path.isEmpty()) {
            closeIpPhoneProgram(false);
            return;
        }
        const QFileInfo info(path);
        if (!info.exists())
            return;
        if (m_host.session)
            PhoneHost::readCallTexts(m_host.session->state().getLanguageTable(), m_timeText, m_costText);
        if (m_host.session)
            m_bookCallsOnly = m_host.session->getBookCallsOnly();
        if (!info.isFile() || info.isSymLink()) {
            failed = true;
        } else {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                failed = true;
            } else {
                const QByteArray first = file.readLine();
                file.close();
                // Deleted before the event is handled: read a second time, the same line would
                // count as the end of the call it began.
                deleteCallFile(path);
                QString text = QString::fromLocal8Bit(first);
                while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
                    text.chop(1);
                event = parseCallFileText(text);
                // The call's start is the moment of reading; the time field in the file is not
                // used.
                time = Clock::current().now();
            }
        }
    } catch (...) {
        failed = true;
    }
    if (!failed) {
        for (auto& entry : m_entries)
            if (entry->phoneLine == event.line && entry->calledNumber == event.number) {
                endIpCall(*entry);
                return;
            }
        for (auto& pending : m_pricing)
            if (pending->line == event.line && pending->number == event.number) {
                // There is no entry to end yet, so the mark is left for the price answer to find,
                // and no second lookup starts.
                pending->ended = true;
                return;
            }
        auto pending = std::make_shared<Pricing>(Pricing{event.line, event.number, time});
        // Listed before the lookup starts, so that the answer can remove it however soon it comes.
        m_pricing.push_back(pending);
        lookUpPrice(pending);
        return;
    }
    // An unreadable event could belong to any call, so all of them are hung up, not one.
    hangUpIpPhoneProgram();
    m_host.message(QStringLiteral("CALL_NUMBER_NOT_DEFINED"));
}

void ExternalPhoneCalls::lookUpPrice(const std::shared_ptr<Pricing>& pending)
{
    // The call is charged from the moment its price is known; an answer after the session's end starts nothing.
    m_host.lookUpPrice(pending->number, [this, pending, generation = m_generation](const PhonePrice& price) {
        if (generation != m_generation)
            return;
        std::erase(m_pricing, pending);
        // A price of 0 counts as no price. The hang-up ends the other calls as well, since the
        // program is addressed as a whole.
        if (price.perMinute == 0) {
            hangUpIpPhoneProgram();
            if (price.failure.isEmpty())
                m_host.message(QStringLiteral("CALL_NUMBER_NOT_DEFINED"));
            else
                m_host.tellFailure(price.failure);
            return;
        }
        startIpCall(pending->number, pending->start, price.perMinute, pending->line, price.providerPerMinute);
        // Ended while its price was looked up: logged and charged as a call that ended at once.
        if (pending->ended)
            endIpCall(*m_entries.back());
    });
}

// Charges the server's delay in advance: at 0.30 per minute and a delay of 10 seconds, both costs
// start at 0.30 / 60 * 10 = 0.05. callCost then grows for the whole call and goes to the window
// and the log; pendingCost is the part not booked yet. If the factory fails or is empty, the call
// runs without a window.
void ExternalPhoneCalls::startIpCall(
    const QString& number, const QDateTime& start, double price, const QString& line, double provider)
{
    auto entry = std::make_unique<Entry>();
    try {
        if (m_callWindows)
            entry->callWindow = m_callWindows();
    } catch (...) {
    }
    const double delayCost = price / 60 * getTelephonyServerDelaySetting();
    entry->calledNumber = number;
    entry->pricePerMinute = price;
    entry->providerPricePerMinute = provider;
    entry->startOfCall = start;
    entry->callCost = delayCost;
    entry->pendingCost = delayCost;
    entry->active = true;
    entry->phoneLine = line;
    if (entry->callWindow)
        entry->callWindow->setNumberInfo(number + QLatin1Char(' ') + Regional::currencyText(price) + QStringLiteral("/min."));
    m_entries.push_back(std::move(entry));
    m_host.showRemainingTime();
}

// Ended entries no longer grow but still count in the sum until their cost is taken. With a
// balance of 1.00 and 0.05 pending, a tick at 0.30 per minute makes 0.055 pending and shows 0.945.
// The balance is checked even when no call is active.
void ExternalPhoneCalls::tickIpCalls()
{
    if (m_noMoreMoney)
        return;
    double sum = 0;
    for (auto& entry : m_entries) {
        if (entry->active) {
            entry->pendingCost += entry->pricePerMinute / 60;
            entry->callCost += entry->pricePerMinute / 60;
            ++entry->elapsedSeconds;
            updateCallInfoWindow(*entry);
        }
        sum += entry->pendingCost;
    }
    sum += m_returnedCost;
    if (!m_host.session)
        return;
    const double balance = m_host.session->state().getAccountBalance() - sum;
    m_host.showAmount(balance);
    // The sums of the seconds carry binary rounding: a balance that is 0 in decimals is spent.
    if (balance < SpentTolerance) {
        // Set before the logout so that later ticks return at once and do not ask for it again;
        // the reset clears it.
        m_noMoreMoney = true;
        m_host.session->state().setAccountBalance(0);
        PhoneHost& host = m_host;
        if (!host.session->doLogout([&host] { host.message(QStringLiteral("MSG_USER_LOGOUT_NO_MORE_MONEY")); }))
            host.message(QStringLiteral("MSG_USER_LOGOUT_NO_MORE_MONEY"));
    }
}

void ExternalPhoneCalls::updateCallInfoWindow(Entry& entry)
{
    if (!entry.callWindow)
        return;
    entry.callWindow->setCallTime(PhoneHost::callTimeLabel(m_timeText, entry.elapsedSeconds));
    entry.callWindow->setCallCost(PhoneHost::callCostLabel(m_costText, entry.callCost));
}

// Can be called again for the same entry: the window has been moved out and active is false, so
// nothing is closed or logged twice. The pending cost is left alone, because the booking still has
// to take it.
void ExternalPhoneCalls::endIpCall(Entry& entry)
{
    if (auto window = std::move(entry.callWindow)) {
        try {
            window->closeWindow();
        } catch (...) {
        }
    }
    if (entry.active) {
        CallLogEntry e = m_host.logEntry(CallLogEntry::Mode::External);
        e.phoneLine = entry.phoneLine;
        e.calledNumber = entry.calledNumber;
        e.start = entry.startOfCall;
        e.seconds = entry.elapsedSeconds;
        e.pricePerMinute = entry.pricePerMinute;
        e.providerPricePerMinute = entry.providerPricePerMinute;
        e.booked = entry.callCost;
        m_host.writeCallLog(e);
        entry.active = false;
    }
    // Keeps the ended entry from matching a later event with this number, which then starts a new
    // call.
    entry.calledNumber.clear();
    entry.pricePerMinute = 0;
    m_host.showRemainingTime();
}

void ExternalPhoneCalls::endAllIpCalls()
{
    for (auto& entry : m_entries)
        endIpCall(*entry);
}

// Sends one request more than there are entries, ended ones included: three entries make four
// requests. The result of the last one decides whether the program is closed instead.
void ExternalPhoneCalls::hangUpIpPhoneProgram()
{
    bool posted = true;
    try {
        const WindowHandle window = m_windows.findWindow(QString::fromLatin1(ExternalProgramWindow),
            QString::fromLatin1(ExternalProgramWindow));
        for (std::size_t i = 0; i < m_entries.size() + 1; ++i)
            posted = m_windows.sendUserRequest(window);
    } catch (...) {
        posted = false;
    }
    if (!posted)
        closeIpPhoneProgram(false);
    // If closeIpPhoneProgram ran, the entries are already ended and this pass logs nothing more.
    endAllIpCalls();
    try {
        // An event still waiting in the file would otherwise be taken up after the hang-up.
        deleteCallFile(getIPCallFileSetting());
    } catch (...) {
    }
}

// The message appears only when asked for and when the program's window was found. The calls are
// ended even if finding or closing the window throws.
void ExternalPhoneCalls::closeIpPhoneProgram(bool ask)
{
    try {
        const WindowHandle window = m_windows.findWindow(QString::fromLatin1(ExternalProgramWindow),
            QString::fromLatin1(ExternalProgramWindow));
        if (ask && window != 0)
            m_host.message(QStringLiteral("MSG_IPCALLS_NOT_ALLOWED"));
        m_windows.requestClose(window);
    } catch (...) {
    }
    endAllIpCalls();
}

// Unlike endAllIpCalls, this discards the calls without logging them, and their pending cost with
// them.
void ExternalPhoneCalls::resetIpPhoneState()
{
    try {
        deleteCallFile(getIPCallFileSetting());
    } catch (...) {
    }
    for (auto& entry : m_entries)
        if (auto window = std::move(entry->callWindow)) {
            try {
                window->closeWindow();
            } catch (...) {
            }
        }
    m_entries.clear();
    m_pricing.clear();
    // Clearing m_pricing does not stop a lookup on its way, as its callback holds its own pointer;
    // the new number makes that answer void.
    ++m_generation;
    m_returnedCost = 0;
    m_noMoreMoney = false;
}

double ExternalPhoneCalls::takeIpCallCost()
{
    double sum = m_returnedCost;
    m_returnedCost = 0;
    for (auto& entry : m_entries) {
        sum += entry->pendingCost;
        entry->pendingCost = 0;
    }
    return sum;
}

double ExternalPhoneCalls::getIpPendingCallCost() const
{
    double sum = m_returnedCost;
    for (const auto& entry : m_entries)
        sum += entry->pendingCost;
    return sum;
}

// Kept apart from the entries, since a taken sum no longer shows which call it came from. Ticks,
// peeks and takes all add it in: 0.05 put back and 0.005 newly pending make the next take 0.055.
void ExternalPhoneCalls::putBackIpCallCost(double cost)
{
    m_returnedCost += cost;
}

// Calls running side by side add up: 0.10 and 0.25 per minute give 0.35. Ended ones are left out.
double ExternalPhoneCalls::getIpCallPricePerMinute() const
{
    double sum = 0;
    for (const auto& entry : m_entries)
        if (entry->active)
            sum += entry->pricePerMinute;
    return sum;
}

// Uses the field order parseCallFileText expects, line first and number third, and the local
// encoding that processIpCallFile decodes.
void ExternalPhoneCalls::writeTestCallFile(const QString& number, const QString& line)
{
    try {
        QFile file(getIPCallFileSetting());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write((line + QLatin1Char(';') + Regional::dateText(Clock::current().now()) + QLatin1Char(';') + number
                           + QStringLiteral("\r\n"))
                           .toLocal8Bit());
    } catch (...) {
    }
}

} // namespace cafe::client
