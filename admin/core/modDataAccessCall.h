#pragma once

#include "admin/core/BackgroundCall.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "platform/EngineError.h"
#include "platform/ObjectFactory.h"

#include <exception>
#include <type_traits>
#include <utility>

// How the data-access wrappers call the engine and show its failures: shared by the wrappers' own files only.
namespace cafe::admin::dataAccessCall {

// A failure of the database's own (no answer, a lock, no connection) is one cause wherever it struck; an engine's
// refusal is told by its own text.
QString causeOf(const std::exception& error);
// What a payment that failed was, before its cause. Without the server's answer it may have been stored: OK again
// books it at most once, under its key.
QString bookingFailedText(const QString& what, const EngineError& error, const QString& button = QStringLiteral("OK"));

inline QString path() { return ModGlobal::getDataBasePath(); }
inline int level() { return ModGlobal::getLoggedInSecurityLevel(); }

// The hourglass goes off when the call ends, before any failure is shown.
class HourglassScope {
public:
    explicit HourglassScope(const modDataAccess::Hourglass& hourglass) : m_hourglass(hourglass)
    {
        if (m_hourglass)
            m_hourglass(true);
    }
    ~HourglassScope()
    {
        if (m_hourglass)
            m_hourglass(false);
    }
    HourglassScope(const HourglassScope&) = delete;
    HourglassScope& operator=(const HourglassScope&) = delete;

private:
    const modDataAccess::Hourglass& m_hourglass;
};

} // namespace cafe::admin::dataAccessCall

namespace cafe::admin {

// The body's result, or its failure handled in the given style and the empty result.
template <class F>
auto modDataAccess::handled(Fail style, F&& body) -> std::invoke_result_t<F>
{
    try {
        return body();
    } catch (const EngineError& e) {
        fail(style, e);
    } catch (const std::exception& e) {
        fail(style, EngineError(440, QString::fromLocal8Bit(e.what()), FailureKind::Internal));
    }
    if constexpr (!std::is_void_v<std::invoke_result_t<F>>)
        return {};
}

// One engine object for one wrapper call: created, used, released, also when the call fails. It runs beside the
// windows (BackgroundCall), which keep painting and show the wait; a server that does not answer holds no window.
template <class F>
auto modDataAccess::call(Fail style, const Hourglass& hourglass, F&& body)
    -> std::invoke_result_t<F, DataAccessInterface&>
{
    using R = std::invoke_result_t<F, DataAccessInterface&>;
    return handled(style, [&]() -> R {
        auto withEngine = [&]() -> R { return body(*ObjectFactory::createDataAccess(progId())); };
        dataAccessCall::HourglassScope waiting(hourglass);
        if constexpr (std::is_void_v<R>) {
            BackgroundCall::run(withEngine);
        } else {
            R result{};
            BackgroundCall::run([&] { result = withEngine(); });
            return result;
        }
    });
}

template <class F>
auto modDataAccess::call(Fail style, Wait, F&& body) -> std::invoke_result_t<F, DataAccessInterface&>
{
    return call(style, Hourglass(), std::forward<F>(body));
}

template <class F>
auto modDataAccess::readRecords(Fail style, F&& body, ReadFailure failure)
    -> std::invoke_result_t<F, DataAccessInterface&>
{
    try {
        return call(Fail::PassesOn, Wait::No, std::forward<F>(body));
    } catch (const EngineError& e) {
        failRead(style, e, failure);
    }
    return {};
}

} // namespace cafe::admin
