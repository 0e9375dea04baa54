#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace cafe::admin {

// The about box: the versions of Zorvane and of its data engine, and a mail to the maker's support.
class AboutPresenter {
public:
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit AboutPresenter(UrlOpener openUrl);

    static QString caption() { return QStringLiteral("Zorvane Internet Cafe Management"); }
    static QString supportAddress() { return QStringLiteral("support@zorvane.example"); }
    static int versionMajor();
    static int versionMinor();
    static int versionRevision();

    // "Zorvane M.m build r", two line breaks, the engine's version text.
    static QString versionText(int major, int minor, int revision, const QString& engineVersion);
    // From a data engine made on this computer; nullopt when that fails (the box keeps its design text).
    std::optional<QString> loadVersionText() const;
    // Opens "mailto:" and the support address; a failure shows nothing.
    void sendMail() const;

private:
    UrlOpener m_openUrl;
};

} // namespace cafe::admin
