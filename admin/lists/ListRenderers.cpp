#include "admin/lists/ListRenderers.h"

#include "admin/lists/AccountsRenderer.h"

namespace cafe::admin {

void ListRenderers::renderAccounts(ResultTable& accounts)
{
    cafe::admin::renderAccounts(accounts, m_services);
}

} // namespace cafe::admin
