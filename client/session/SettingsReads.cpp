#include "client/session/SettingsReads.h"

#include "client/core/ClientSettings.h"
#include "client/core/LanguageTable.h"
#include "client/session/SessionSettings.h"
#include "client/session/SessionSteps.h"
#include "common/RecordString.h"
#include "common/Regional.h"
#include "common/SettingsStore.h"
#include "platform/WorkstationDataAccess.h"
#include "schema/Translations.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace cafe::client {
namespace {

// What the staff's transfer tells before the cause: the words of "Data Transfer Failed" in the cafe's language, as
// the cause is told in it.
QString transferFailedText()
{
    return QStringLiteral("Die Datenübertragung ist fehlgeschlagen.");
}

} // namespace

QString SettingsReads::settingsWithoutDatabaseText()
{
    const QString file = QDir::toNativeSeparators(SettingsStore::fileOf(QString::fromLatin1(ClientApplication)));
    const QFileInfo info(file);
    const QString what = info.isFile() && info.isReadable()
        ? QStringLiteral("The client's settings file %1 names no database (DataBaseName in the section [General]).")
        : QStringLiteral("The client's settings file %1 cannot be read.");
    return what.arg(file) + QStringLiteral(" Please contact the Administrator.");
}

QString SettingsReads::builtInText(const QString& key) const
{
    const QStringList& table = m_where.state.getLanguageTable();
    const QString text = messageText(table, key);
    if (text != key)
        return text;
    // No table read (a server that did not answer at the start): the cafe's own language, German; a table without
    // the key (a cafe database made before the text): the English one an installation writes.
    return engine::builtInText(key, table.isEmpty());
}

bool SettingsReads::hasEnabledScreenSaverSites()
{
    const QStringList sites = m_where.state.getScreenSaverSites();
    if (sites.isEmpty())
        return false;
    int disabled = 0;
    for (const QString& site : sites) {
        const QStringList fields = RecordString::split(site);
        if (fields.size() < 5)
            return false;
        bool ok = false;
        const bool enabled = Regional::parseBool(fields.at(4).trimmed(), &ok);
        if (!ok)
            return false;
        if (!enabled)
            ++disabled;
    }
    return disabled < sites.size();
}

void SettingsReads::loadLanguage(const QString& language, std::function<void(std::exception_ptr)> then)
{
    auto table = std::make_shared<QStringList>();
    m_where.engineCall([table, language](WorkstationDataAccess& engine, const QString& db) {
        *table = engine.getLanguage(db, language);
    }, [this, table, then = std::move(then)](std::exception_ptr failure) {
        if (failure)
            m_where.state.setEngineFailure(ClientEngine::failureOf(failure));
        // A language the table does not know (a name typed into the box) keeps the texts shown, rather than leave
        // every window and message showing its bare key; so does a read that failed.
        if (!table->isEmpty())
            m_where.state.setLanguageTable(std::move(*table));
        if (then)
            then(failure);
    });
}

void SettingsReads::showPrefixList()
{
    // Read beside the windows; a list that cannot be read shows empty.
    auto prefixes = std::make_shared<ResultTable>();
    m_where.calls().run([prefixes, db = sessionsettings::dataBaseName()] {
        try {
            ClientEngine::createEngine()->getPrefixListForClientInfo(*prefixes, db);
        } catch (...) {
            *prefixes = ResultTable();
        }
    }, [this, prefixes] { guarded([&] { m_where.screens.showPrefixList(*prefixes); }); });
}

void SettingsReads::setClockFromLocalDatabase()
{
    if (const auto time = m_where.local.systemDate())
        guarded([&] { m_where.platform.setSystemDateTime(*time); });
}

void SettingsReads::transferClientSettings(std::function<void()> done)
{
    m_where.engineCall([local = m_where.state.getLocalDatabasePath()](WorkstationDataAccess& engine, const QString& db) {
        engine.TransferClientData(db, local);
    }, [this, done = std::move(done)](std::exception_ptr failure) {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            guarded([&] {
                m_where.screens.showError(
                    ErrorRequest{m_where.engine.failureText(e, transferFailedText()), false, false, false}, [] {});
            });
        } catch (...) {
        }
        if (done)
            done();
    });
}


} // namespace cafe::client
