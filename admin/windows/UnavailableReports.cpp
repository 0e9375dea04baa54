/*
 * Puts itself in place as the report implementation and turns a request into a message.
 */
#include "admin/windows/UnavailableReports.h"

#include "admin/windows/ProgramDialogs.h"
#include "common/Prompter.h"

namespace cafe::admin {

UnavailableReports::UnavailableReports(Prompter& prompter) : m_prompter(prompter)
{
    ReportOperations::install(this);
}

UnavailableReports::~UnavailableReports()
{
    // Another implementation may have been installed since; that one must stay in place.
    if (ReportOperations::installed() == this)
        ReportOperations::install(nullptr);
}

void UnavailableReports::tell(const char* report)
{
    m_prompter.tell(ProgramDialogs::missingText(QString::fromLatin1(report)), QStringLiteral("Zorvane"),
        Icon::Information);
}

} // namespace cafe::admin
