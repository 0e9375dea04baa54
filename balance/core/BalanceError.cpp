#include "balance/core/BalanceError.h"

#include "platform/Database.h"
#include "platform/FailureMessage.h"

namespace cafe::balance {

Failure failureOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SourcedError& e) {
        return {e.source(), e.description()};
    } catch (const DbError& e) {
        // The driver's words and the statement are for the log only.
        qWarning("%s", qPrintable(FailureMessage::logText(e)));
        return {applicationTitle(), FailureMessage::of(e)};
    } catch (const std::exception& e) {
        return {applicationTitle(), QString::fromUtf8(e.what())};
    }
}

} // namespace cafe::balance
