#include "admin/core/AboutPresenter.h"

#include "admin/core/modDataAccess.h"
#include "platform/ObjectFactory.h"

#include <exception>
#include <utility>

namespace cafe::admin {

AboutPresenter::AboutPresenter(UrlOpener openUrl) : m_openUrl(std::move(openUrl)) {}

int AboutPresenter::versionMajor() { return ZORVANE_VERSION_MAJOR; }
int AboutPresenter::versionMinor() { return ZORVANE_VERSION_MINOR; }
int AboutPresenter::versionRevision() { return ZORVANE_VERSION_REVISION; }

QString AboutPresenter::versionText(int major, int minor, int revision, const QString& engineVersion)
{
    return QStringLiteral("Zorvane %1.%2 build %3\r\n\r\n").arg(major).arg(minor).arg(revision) + engineVersion;
}

std::optional<QString> AboutPresenter::loadVersionText() const
{
    try {
        auto engine = ObjectFactory::createDataAccess(modDataAccess::progId());
        return versionText(versionMajor(), versionMinor(), versionRevision(), engine->getVersion());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void AboutPresenter::sendMail() const
{
    if (m_openUrl)
        m_openUrl(QUrl(QStringLiteral("mailto:") + supportAddress()));
}

} // namespace cafe::admin
