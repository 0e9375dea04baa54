/*
 * Forwards renderer calls to the free functions of the same names, adding the stored services as
 * the last argument.
 */
#include "admin/lists/ListRenderers.h"

#include "admin/lists/EmployeesRenderer.h"
#include "admin/lists/GeneralLogRenderer.h"
#include "admin/lists/UsersRenderer.h"

#include "admin/lists/AccountsRenderer.h"

namespace cafe::admin {

void ListRenderers::renderAccounts(ResultTable& accounts)
{
    // The namespace must be spelled out: inside the member function a plain renderAccounts would
    // find the member, which hides the free function.
    cafe::admin::renderAccounts(accounts, m_services);
}

void ListRenderers::renderUsers(ResultTable& users)
{
    cafe::admin::renderUsers(users, m_services);
}

void ListRenderers::renderGeneralLog(ResultTable& log, const QString& view)
{
    cafe::admin::renderGeneralLog(log, view, m_services);
}

void ListRenderers::renderEmployees(const QStringList& employees)
{
    cafe::admin::renderEmployees(employees, m_services);
}

void ListRenderers::renderEmployeeLog(const QStringList& entries)
{
    cafe::admin::renderEmployeeLog(entries, m_services);
}

} // namespace cafe::admin
