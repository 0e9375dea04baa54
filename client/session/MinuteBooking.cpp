#include "client/session/MinuteBooking.h"

#include "client/session/ClientEngine.h"
#include "client/session/SessionSettings.h"
#include "common/Duration.h"
#include "common/Regional.h"
#include "platform/WorkstationDataAccess.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cafe::client {
namespace {

// A continuation that runs at most once, however many paths reach it.
std::function<void()> runOnce(std::function<void()> step)
{
    auto pending = std::make_shared<std::function<void()>>(std::move(step));
    return [pending] {
        if (!*pending)
            return;
        auto run = std::move(*pending);
        *pending = nullptr;
        run();
    };
}

// A single step that fails is passed over; the sequence goes on.
template <class F>
void step(F&& what)
{
    try {
        what();
    } catch (...) {
    }
}

} // namespace

MinuteBooking::MinuteBooking(Clock& clock, SessionState& state, LocalConfig& local, ClientScreens& screens,
    ClientTelephone& telephone, LeftSessionClose& notes, Hooks hooks)
    : m_clock(clock), m_state(state), m_local(local), m_screens(screens), m_phone(telephone), m_notes(notes),
      m_hooks(std::move(hooks))
{
    m_accountingTimer = m_clock.every(accountingInterval, [this] { accountingTick(); });
    m_accountingTimer->setEnabled(false);
    m_secondsTimer = m_clock.every(secondsInterval, [this] { secondsTick(); });
    m_secondsTimer->setEnabled(false);
    m_sessionCheckTimer = m_clock.every(sessionCheckInterval, [this] { sessionCheckTick(); });
    m_sessionCheckTimer->setEnabled(false);
}

MinuteBooking::~MinuteBooking() = default;

LeftSessionClose::Owed MinuteBooking::noteOf(const Unanswered& booking) const
{
    return {m_state.getAccountID(), m_state.getComputerID(), m_state.getSessionRow(), booking.key, booking.callCost};
}

void MinuteBooking::start()
{
    m_accountingTimer->setEnabled(true);
    m_bookedUntil = m_clock.now();
    m_phase.sessionStarts();
    m_secondsTimer->setEnabled(true);
    m_sessionCheckTimer->setEnabled(true);
}

void MinuteBooking::stop()
{
    m_accountingTimer->setEnabled(false);
    m_secondsTimer->setEnabled(false);
    m_sessionCheckTimer->setEnabled(false);
}

void MinuteBooking::whenAnswered(std::function<void()> step)
{
    if (m_phase.logOutWaits())
        m_afterBooking.push_back(std::move(step));
    else
        step();
}

TelephoneMode MinuteBooking::telephoneMode()
{
    return sessionsettings::useZorvaneAsTelClient() ? TelephoneMode::Own : TelephoneMode::External;
}

bool MinuteBooking::doLogout(std::function<void()> then)
{
    return m_hooks.logOut([then = std::move(then)](bool) {
        if (then)
            then();
    });
}

bool MinuteBooking::accountingTimerRunning() const { return m_accountingTimer->isRunning(); }
bool MinuteBooking::secondsTimerRunning() const { return m_secondsTimer->isRunning(); }

double MinuteBooking::minutePrice()
{
    if (m_local.isSpecialOfferActive())
        return m_local.getOfferRate();
    return m_state.getAccountType() == QLatin1String("FLAT") ? m_state.getAccountRate() : m_state.getCafeRate();
}

void MinuteBooking::accountingTick()
{
    bookDueMinutes();
}

bool MinuteBooking::minuteDue() const
{
    return m_hooks.running() && m_bookedUntil.secsTo(m_clock.now()) >= 60;
}

// A tick books one minute, and then every further whole minute that has passed since the last booking: a client
// that was stopped or could not run meanwhile gets a single late tick, and the customer's time must not go free.
// Minutes booked at once run one after the other, each with its warnings; a step that waits continues the run
// when it is done, one that finishes at once lets this loop go on, so a long catch-up does not grow the stack.
void MinuteBooking::bookDueMinutes()
{
    for (;;) {
        if (!m_phase.minuteStarts(m_hooks.running()))
            return;
        auto finished = std::make_shared<bool>(false);
        auto returned = std::make_shared<bool>(false);
        accountingMinute([this, finished, returned] {
            if (!*returned)
                *finished = true;
            else if (minuteDue())
                bookDueMinutes();
        });
        *returned = true;
        if (!*finished || !minuteDue())
            return;
    }
}

void MinuteBooking::accountingMinute(std::function<void()> done)
{
    m_bookedUntil = m_bookedUntil.addSecs(60);
    m_state.setEngineError(false);
    step([&] { m_screens.setLogoHighlighted(true); });
    auto rest = runOnce([this, done = std::move(done)] {
        accountingTickRest();
        done();
    });
    const QString type = m_state.getAccountType();
    if (type == QLatin1String("FLAT"))
        accountStep(m_state.getAccountRate(), false, rest);
    else if (type == QLatin1String("DYNAMIC"))
        accountStep(m_state.getCafeRate(), true, rest);
    else
        rest();
}

void MinuteBooking::accountingTickRest()
{
    m_phase.runDone();
    step([&] {
        const int remaining = getRemainingMinutes();
        m_state.setRemainingMinutes(remaining);
        // A session ended in this minute (at the counter) warns of nothing.
        if (!m_hooks.running())
            return;
        if (remaining >= 4 && remaining <= 5)
            message(QStringLiteral("MSG_USER_LOGOUT_5_MINUTES"));
        if (remaining == 1)
            message(QStringLiteral("MSG_USER_LOGOUT_1_MINUTES"));
    });
    step([&] {
        double price = 0;
        if (m_local.isSpecialOfferActive()) {
            price = m_local.getOfferRate();
            if (!m_local.isOfferPageShown()) {
                if (!m_local.getOfferPage().isEmpty())
                    m_screens.showPage(m_local.getOfferPage(), false, [] {});
                m_local.setOfferPageShown(true);
            }
        } else {
            const QString type = m_state.getAccountType().toUpper();
            price = type == QLatin1String("FLAT")        ? m_state.getAccountRate()
                : type == QLatin1String("DYNAMIC") ? m_state.getCafeRate()
                                                   : 0;
        }
        m_timeRemainingText = getRemainingTimeText();
        m_screens.setUserLabels(
            UserLabels{m_timeRemainingText, Regional::currencyText(m_state.getAccountBalance()), m_local.getLocalRateText(price)});
    });
    step([&] { m_screens.setLogoHighlighted(false); });
    m_hooks.minuteDone();
}

void MinuteBooking::alone(std::function<void(std::function<void()>)> step, std::function<void()> then)
{
    if (!m_phase.runAsked()) {
        if (then)
            then();
        return;
    }
    step([this, then = std::move(then)] {
        m_phase.runDone();
        if (then)
            then();
    });
}

void MinuteBooking::accountFlatStep(std::function<void()> then)
{
    alone([this](std::function<void()> done) { accountStep(m_state.getAccountRate(), false, std::move(done)); },
        std::move(then));
}

void MinuteBooking::accountDynamicStep(std::function<void()> then)
{
    alone([this](std::function<void()> done) { accountStep(m_state.getCafeRate(), true, std::move(done)); },
        std::move(then));
}

void MinuteBooking::updateAccount(double amount, bool retry, std::function<void()> then)
{
    alone([this, amount, retry](std::function<void()> done) { book(amount, retry, std::move(done)); },
        std::move(then));
}

void MinuteBooking::accountStep(double rate, bool dynamic, std::function<void()> then)
{
    auto done = runOnce([then] {
        if (then)
            then();
    });
    const quint64 serial = m_hooks.serial();
    try {
        if (m_state.getAccountBalance() - rate <= 0) {
            // What is left, and nothing from a balance below nothing: a booking never pays a debt off.
            book(std::max(m_state.getAccountBalance(), 0.0), false, [this, serial, done] {
                // When the counter ended the session in this very minute, its logout and message stand alone.
                if (!sameSession(serial) || !doLogout([this, done] {
                        message(QStringLiteral("MSG_USER_LOGOUT_NO_MORE_MONEY"));
                        done();
                    }))
                    done();
            });
            return;
        }
        bookMinute(rate, dynamic, 1, serial, done);
    } catch (...) {
        m_state.setEngineError(true);
        if (!doLogout(done))
            done();
    }
}

void MinuteBooking::bookMinute(double rate, bool dynamic, int attempt, quint64 serial, std::function<void()> then)
{
    try {
        book(m_local.isSpecialOfferActive() ? m_local.getOfferRate() : rate, attempt > 1,
            [this, rate, dynamic, attempt, serial, then] { minuteBooked(rate, dynamic, attempt, serial, then); });
    } catch (...) {
        m_state.setEngineError(true);
        if (!doLogout(then))
            then();
    }
}

void MinuteBooking::minuteBooked(double rate, bool dynamic, int attempt, quint64 serial, std::function<void()> then)
{
    try {
        // The booking's own answer decides: another call's failure meanwhile (a read at the login that waited on the
        // same server) must not book a minute that went through again.
        switch (m_phase.afterAnswer(attempt, sameSession(serial))) {
        case MinutePhase::Next::Late:
            then();
            return;
        case MinutePhase::Next::Retry:
            m_state.setEngineError(false);
            m_hooks.after(retryWait, [this, rate, dynamic, attempt, serial, then] {
                if (!m_phase.retryDue(sameSession(serial))) {
                    then();
                    return;
                }
                bookMinute(rate, dynamic, attempt + 1, serial, then);
            });
            return;
        case MinutePhase::Next::GiveUp: {
            // The booking cannot be made: the session ends, and the customer learns why (the log-out clears the
            // failure it met).
            const QString why = ClientEngine::sessionEndedKey(
                m_phase.unanswered() ? m_phase.unanswered()->failure : EngineFailure::None);
            if (!m_hooks.logOut([this, then, why](bool landed) {
                    // One that did not land said so itself.
                    if (landed)
                        m_hooks.sessionEnded(m_hooks.builtInText(why));
                    then();
                }))
                then();
            return;
        }
        case MinutePhase::Next::GoOn:
            break;
        }
        if (dynamic) {
            // The session keeps the cafe rate of its login; the item a DYNAMIC session never reads follows (a read
            // that fails gives 0, as ever).
            auto current = std::make_shared<double>(0);
            m_hooks.engineCall([current](WorkstationDataAccess& engine, const QString& db) {
                *current = engine.getCurrentRate(db);
            }, [this, current, serial, then](std::exception_ptr) {
                if (sameSession(serial) && !(m_state.getCafeRate() < *current))
                    m_state.setAccountRate(*current);
                then();
            });
            return;
        }
        then();
    } catch (...) {
        m_state.setEngineError(true);
        if (!doLogout(then))
            then();
    }
}

void MinuteBooking::book(double amount, bool retry, std::function<void()> then)
{
    ClientTelephone& phone = m_phone;
    // A retry books the call money its first try took, under the same key; money owed since waits for the next
    // booking.
    const std::optional<Unanswered> again = m_phase.again(retry);
    const int key = again ? again->key : m_phase.nextKey();
    const double cost = again ? again->callCost : phone.takePendingCost(telephoneMode());
    if (cost != 0) {
        if (!phone.bookCallsOnly(TelephoneMode::Own) && !phone.bookCallsOnly(TelephoneMode::External))
            amount += cost;
        else
            amount = cost;
    }
    // Call money taken into a booking is noted before its first try: a client killed while the booking waits on
    // the server leaves it on record, and the next start books it under this key (nothing when the booking was made).
    // A booking no retry carries leaves its note for the next start.
    const LeftSessionClose::Owed note = noteOf({key, cost});
    if (cost != 0)
        step([&] { m_notes.keepOnItsWay({note}); });
    struct Booked {
        bool loggedIn = false;
        double returned = 0;
    };
    auto booked = std::make_shared<Booked>();
    const quint64 serial = m_hooks.serial();
    m_phase.sent();
    // Booked on this session's own row: a booking whose answer comes after the session ended books nothing, and
    // its false is the session's end, never a minute of a later session.
    m_hooks.engineCall([booked, amount, key, account = m_state.getAccountID(), computer = m_state.getComputerID(),
                           row = m_state.getSessionRow()](WorkstationDataAccess& engine, const QString& db) {
        booked->loggedIn = engine.bookSessionMinute(db, account, computer, row, amount, key, booked->returned);
    }, [this, booked, key, cost, note, serial, then = std::move(then)](std::exception_ptr failure) {
        if (failure) {
            // The call money stays with the booking, so the retry or the logout books it once.
            const EngineFailure kind = ClientEngine::failureOf(failure);
            m_state.setEngineFailure(kind);
            m_phase.answered(Unanswered{key, cost, kind});
        } else {
            m_phase.answered(std::nullopt);
            if (cost != 0)
                step([&] { m_notes.gone({note}); });
            // Taken before any logout, so that the screen shows the balance after this minute.
            if (serial == m_hooks.serial())
                m_state.setAccountBalance(booked->returned);
        }
        for (auto& logout : std::exchange(m_afterBooking, {}))
            logout();
        if (!failure && !booked->loggedIn && sameSession(serial))
            doLogout([this] { message(QStringLiteral("MSG_ADMIN_LOGOUT")); });
        if (then)
            then();
    });
}

int MinuteBooking::getRemainingMinutes()
{
    double price = minutePrice();
    ClientTelephone& phone = m_phone;
    const double callPrice = phone.callPricePerMinute(TelephoneMode::External);
    if (callPrice != 0)
        price = phone.bookCallsOnly(TelephoneMode::External) ? callPrice : price + callPrice;
    if (price == 0)
        return 0;
    const double minutes = std::floor(m_state.getAccountBalance() / price);
    if (!std::isfinite(minutes) || minutes < std::numeric_limits<int>::min() || minutes > std::numeric_limits<int>::max())
        return 0;
    return int(minutes);
}

QString MinuteBooking::getRemainingTimeText()
{
    try {
        double price = minutePrice();
        double balance = m_state.getAccountBalance();
        ClientTelephone& phone = m_phone;
        const TelephoneMode mode = telephoneMode();
        const double callPrice = phone.callPricePerMinute(mode);
        const double pending = phone.peekPendingCost(mode);
        if (callPrice != 0)
            price = phone.bookCallsOnly(TelephoneMode::External) ? callPrice : price + callPrice;
        if (pending != 0)
            balance -= pending;
        const double minutes = price == 0 ? 0 : balance / price;
        if (!std::isfinite(minutes))
            return QStringLiteral("--:--:--");
        return formatMinutes(minutes);
    } catch (...) {
        return QStringLiteral("--:--:--");
    }
}

QString MinuteBooking::showRemainingTime()
{
    m_timeRemainingText = getRemainingTimeText();
    return m_timeRemainingText;
}

void MinuteBooking::secondsTick()
{
    if (!m_hooks.running())
        return;
    ClientTelephone& phone = m_phone;
    step([&] {
        if (!sessionsettings::ipCallEnable() || !m_state.getAllowPhoneCalls()) {
            phone.closeExternalProgram(true);
        } else if (!sessionsettings::useZorvaneAsTelClient()) {
            phone.processExternalCallFile();
            phone.externalSecondStep();
        } else {
            phone.closeExternalProgram(false);
            phone.ownSecondStep();
        }
    });
    step([&] {
        m_timeRemainingText = countDownTime(m_timeRemainingText, 1);
        m_screens.setRemainingTimeLabel(m_timeRemainingText);
    });
    step([&] {
        QString caption = m_hooks.computerName();
        if (m_screens.isUserWindowMinimized())
            caption += QStringLiteral("  ") + m_timeRemainingText;
        m_screens.setUserCaption(caption);
    });
}

// The counter's log-out reaches the workstation within seconds, not only with the next minute's booking.
void MinuteBooking::sessionCheckTick()
{
    if (!m_phase.checkDue(m_hooks.running() && m_state.getComputerID() != 0))
        return;
    auto open = std::make_shared<bool>(true);
    const quint64 serial = m_hooks.serial();
    m_hooks.engineCall([open, account = m_state.getAccountID(), computer = m_state.getComputerID()](
                   WorkstationDataAccess& engine, const QString& db) {
        *open = engine.isSessionOpen(db, account, computer);
    }, [this, open, serial](std::exception_ptr) {
        if (m_phase.checkAnswered(*open, sameSession(serial)))
            doLogout([this] { message(QStringLiteral("MSG_ADMIN_LOGOUT")); });
    });
}

} // namespace cafe::client
