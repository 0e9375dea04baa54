/*
 * Supplies the about box with its version text and its support mail. The text joins the program's
 * own numbers to the version reported by a data engine created for the purpose, and the mail goes
 * out through the opener given to the constructor.
 */
#include "admin/core/AboutPresenter.h"

#include "admin/core/BackgroundCall.h"
#include "admin/core/modDataAccess.h"
#include "common/ProductVersion.h"
#include "platform/ObjectFactory.h"

#include <exception>
#include <utility>

namespace cafe::admin {

AboutPresenter::AboutPresenter(UrlOpener openUrl) : m_openUrl(std::move(openUrl)) {}

// The product's version, which the workstation names too; the engines' own follow in the text.
int AboutPresenter::versionMajor() { return ZorvaneMajor; }
int AboutPresenter::versionMinor() { return ZorvaneMinor; }
int AboutPresenter::versionRevision() { return ZORVANE_VERSION_REVISION; }

QString AboutPresenter::versionText(int major, int minor, int revision, const QString& engineVersion)
{
    return QStringLiteral("Zorvane %1.%2 build %3\r\n\r\n").arg(major).arg(minor).arg(revision) + engineVersion;
}

std::optional<QString> AboutPresenter::loadVersionText() const
{
    try {
        QString engineVersion;
        // The lambda fills a local by reference and the next line reads it, so run() must not
        // return before the call has finished.
        BackgroundCall::run(
            [&] { engineVersion = ObjectFactory::createDataAccess(modDataAccess::progId())->getVersion(); });
        return versionText(versionMajor(), versionMinor(), versionRevision(), engineVersion);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void AboutPresenter::sendMail() const
{
    // Calling an empty std::function would throw.
    if (m_openUrl)
        m_openUrl(QUrl(QStringLiteral("mailto:") + supportAddress()));
}

} // namespace cafe::admin
