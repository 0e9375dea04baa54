// The workstation lists' entries of the program's renderers.
#include "admin/lists/ApplicationsRenderer.h"
#include "admin/lists/ComputersRenderer.h"
#include "admin/lists/ListRenderers.h"
#include "admin/lists/PhoneNumbersRenderer.h"
#include "admin/lists/ReportingPackagesFiller.h"
#include "admin/lists/ScreenSaverRenderer.h"

namespace cafe::admin {

void ListRenderers::renderComputers(const QStringList& computers)
{
    // The qualified name is needed: inside the member, a plain renderComputers would find the
    // member itself, which takes one argument, and the call with m_services would not compile. The
    // same holds for the four calls below.
    cafe::admin::renderComputers(computers, m_services);
}

void ListRenderers::renderApplications(const QStringList& applications)
{
    cafe::admin::renderApplications(applications, m_services);
}

void ListRenderers::renderPhoneNumbers(const QStringList& prefixes)
{
    cafe::admin::renderPhoneNumbers(prefixes, m_services);
}

void ListRenderers::renderScreenSaverSites(const QStringList& sites)
{
    cafe::admin::renderScreenSaverSites(sites, m_services);
}

FillOutcome ListRenderers::fillReportingPackages(const QStringList& packages)
{
    // The free function's FillOutcome goes back to the caller as it comes.
    return cafe::admin::fillReportingPackages(packages, m_services);
}

} // namespace cafe::admin
