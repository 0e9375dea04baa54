/*
 * Cuts the login answer at its separators into exactly fourteen fields and copies them by position
 * into the session state, from which MinuteBooking later takes account, computer, rates and row.
 * Numbers pass through longOf or doubleOf first, while text fields are stored even when empty.
 */
#include "client/session/LoginResult.h"

#include "common/RecordString.h"
#include "common/Regional.h"

#include <QStringList>

#include <cmath>
#include <limits>
#include <optional>

namespace cafe::client {
namespace {

std::optional<qint32> longOf(const QString& text)
{
    bool ok = false;
    const double value = Regional::parseNumber(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. The range is checked on
    // the rounded value before the cast, because converting a double outside qint32 is undefined
    // behaviour.
    const double rounded = Regional::roundHalfEven(value, 0);
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(rounded);
}

std::optional<double> doubleOf(const QString& text)
{
    bool ok = false;
    const double value = Regional::parseNumber(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

void takeLoginResult(SessionState& state, const QString& loginResult)
{
    QString rest = loginResult;
    QStringList fields;
    // A short answer is padded with empty fields, so the fixed positions below always exist.
    // Separators beyond the thirteenth stay inside the last field.
    for (int i = 1; i <= 13; ++i) {
        const qsizetype at = rest.indexOf(RecordString::separator());
        if (at < 0) {
            fields << rest;
            rest.clear();
        } else {
            fields << rest.left(at);
            rest = rest.mid(at + 1);
        }
    }
    fields << rest;

    state.setLastName(fields.at(0));
    state.setFirstName(fields.at(1));
    if (auto v = longOf(fields.at(2)))
        state.setAccountID(*v);
    {
        bool ok = false;
        const bool allow = Regional::parseBool(fields.at(3).trimmed(), &ok);
        if (ok)
            state.setAllowPhoneCalls(allow);
    }
    if (auto v = longOf(fields.at(4)))
        state.setUserID(*v);
    // Types are compared in their one spelling, whatever letters a row was stored with ("Dynamic").
    state.setAccountType(fields.at(5).toUpper());
    if (auto v = doubleOf(fields.at(6)))
        state.setAccountRate(*v);
    if (auto v = doubleOf(fields.at(7)))
        state.setAccountBalance(*v);
    state.setLoginDate(fields.at(8));
    if (auto v = longOf(fields.at(9)))
        state.setComputerID(*v);
    if (auto v = doubleOf(fields.at(12)))
        state.setCafeRate(*v);
    const std::optional<qint32> row = longOf(fields.at(13));
    // Set on every login, unlike the other numbers, so that an earlier session's row is never
    // carried over and charged with this session's minutes.
    state.setSessionRow(row && *row > 0 ? *row : 0);
}

} // namespace cafe::client
