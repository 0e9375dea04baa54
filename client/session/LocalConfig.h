#pragma once

#include "common/Clock.h"

#include <QDateTime>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>

namespace cafe::client {

// The workstation's local copy of the counter's special offers and client configuration (Local.mdb, an SQLite
// file). Every read opens its own connection and closes it before it returns; reads never reach the cafe
// database and report no failure: each answers its default instead.
class LocalConfig {
public:
    // `path` gives the Local.mdb path at each read; `clock` gives the time of day.
    LocalConfig(std::function<QString()> path, Clock& clock);

    // Whether an offer applies now; keeps its rate and page (0 and "" when none applies, unchanged on failure).
    bool isSpecialOfferActive();
    double getOfferRate() const { return m_offerRate; }
    QString getOfferPage() const { return m_offerPage; }
    bool isOfferPageShown() const { return m_offerPageShown; }
    void setOfferPageShown(bool shown) { m_offerPageShown = shown; }
    bool isShutDownWarningShown() const { return m_shutDownWarningShown; }
    void setShutDownWarningShown(bool shown) { m_shutDownWarningShown = shown; }

    // SystemDate of the copy; nullopt without a row or on failure.
    std::optional<QDateTime> systemDate();
    QString getDisclaimerPage();
    bool getBookCallsOnly();
    // The price text for a rate in money per minute.
    QString getLocalRateText(double rate);

    struct ShutDown {
        QTime at;
        QString warning;
        int option = 0;
    };
    // The configured shut-down when it is switched on; nullopt otherwise.
    std::optional<ShutDown> scheduledShutDown();

    // The local file's connection text in the form the settings record; nothing opens by it, the reads open the path.
    static QString localConnectionString(const QString& path);

private:
    std::function<QString()> m_path;
    Clock& m_clock;
    double m_offerRate = 0;
    QString m_offerPage;
    bool m_offerPageShown = false;
    bool m_shutDownWarningShown = false;
};

} // namespace cafe::client
