#include "balance/core/BalanceError.h"

#include "platform/Database.h"

namespace cafe::balance {

Failure failureOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SourcedError& e) {
        return {e.source(), e.description()};
    } catch (const DbError& e) {
        return {applicationTitle(), e.text()};
    } catch (const std::exception& e) {
        return {applicationTitle(), QString::fromUtf8(e.what())};
    }
}

} // namespace cafe::balance
