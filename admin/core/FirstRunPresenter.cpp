/*
 * Runs the first setup of the program: it proposes a database, lets the user pick and test one,
 * then stores the server and database names and, if wanted, creates an administrator. load comes
 * first, because the proposal it sets is what the window shows and what the test and the save
 * resolve the typed text against. Database calls go through BackgroundCall, and their failures
 * come back as exceptions that are told to the user and turned into false. The finished signal
 * goes out after a successful save or a cancel.
 */
#include "admin/core/FirstRunPresenter.h"
#include "schema/NameKeys.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/BackgroundCall.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "common/Prompter.h"
#include "platform/DbLocator.h"
#include "platform/EngineError.h"
#include "platform/ObjectFactory.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <exception>

namespace cafe::admin {

namespace {

// `whatFailed`: the words that name what could not be done, before the cause.
template <class F>
bool showingFailure(Prompter& prompter, F&& body, const QString& whatFailed = {})
{
    // True means that the body ran to its end; a failure has already been told when false comes
    // back, so callers add no message of their own.
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        prompter.tell(modDataAccess::shownText(e, whatFailed), modDataAccess::title(), Icon::Critical);
    }
    return false;
}

} // namespace

FirstRunPresenter::FirstRunPresenter(Prompter& prompter, QObject* parent) : QObject(parent), m_prompter(prompter) {}

QString FirstRunPresenter::defaultDataBaseName()
{
    return QDir(AdminSettings::cafeDataFolder()).filePath(QStringLiteral("Cafe.db"));
}

void FirstRunPresenter::load()
{
    m_serverName = ModGlobal::getLocalComputerName();
    QString stored;
    // An unreadable setting counts as none stored, so the setup can still start and correct it.
    try {
        stored = AdminSettings::readDataBaseName();
    } catch (const std::exception&) {
    }
    const QString fallback = defaultDataBaseName();
    // The stored name wins even if its file is missing; the default path is proposed only when
    // that file exists, otherwise the box starts empty.
    m_proposedDataBaseName = !stored.isEmpty() ? stored : QFileInfo::exists(fallback) ? fallback : QString();
}

QString FirstRunPresenter::shownDataBaseName() const
{
    // The text in the box is masked, so it must not be used as a locator directly: testConnection
    // and save pass it through typedLocator together with the unmasked proposal.
    return maskedLocator(m_proposedDataBaseName);
}

std::optional<QString> FirstRunPresenter::browse(const QString& current)
{
    return m_prompter.askOpenFile(QStringLiteral("Datenbank"),
        QStringLiteral("Datenbanken (*.db *.mdb *.sqlite);;Alle Dateien (*)"), current);
}

bool FirstRunPresenter::testConnection(const QString& dataBaseName)
{
    const bool ok = showingFailure(
        m_prompter,
        [&] {
            // Resolved inside the guarded body, so that a failure here is told like a failed
            // connection.
            const QString locator = typedLocator(dataBaseName, m_proposedDataBaseName);
            BackgroundCall::run([&] {
                ObjectFactory::createDataAccess(modDataAccess::progId(), m_serverName)->TestConnection(locator);
            });
        },
        QStringLiteral("Datenbank Verbindung nicht möglich"));
    if (ok)
        m_prompter.tell(testedText(), modDataAccess::title(), Icon::Information);
    return ok;
}

bool FirstRunPresenter::save(const FirstRunInput& input)
{
    // The administrator's name and password are checked before anything is saved: without a name his login would
    // be ".".
    if (input.createAdmin) {
        // One of the two names is enough; only when both are blank is the input refused.
        if (input.firstName.trimmed().isEmpty() && input.lastName.trimmed().isEmpty()) {
            m_prompter.tell(nameMissingText(), modDataAccess::title(), Icon::Exclamation);
            return false;
        }
        if (input.password.isEmpty()) {
            m_prompter.tell(passwordMissingText(), modDataAccess::title(), Icon::Exclamation);
            return false;
        }
        if (input.password != input.passwordConfirm) {
            m_prompter.tell(passwordMismatchText(), modDataAccess::title(), Icon::Exclamation);
            return false;
        }
    }
    const QString dataBaseName = typedLocator(input.dataBaseName, m_proposedDataBaseName);
    const bool ok = showingFailure(m_prompter, [&] {
        // The engine is created before the settings are written: if that throws, both stored names
        // stay as they were.
        auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), input.serverName);
        AdminSettings::writeServerName(input.serverName);
        AdminSettings::writeDataBaseName(dataBaseName);
        if (input.createAdmin) {
            // The key is asked for in the database being configured.
            ModGlobal::setDataBasePath(dataBaseName);
            // Collects what the call has to tell while it runs in the background; tellNow shows it
            // here, after run has returned.
            TellsAfterCall tells(&m_prompter);
            BackgroundCall::run([&] {
                m_admin.run(*engine, &tells, [&] {
                    // The key is read inside the callback, when m_admin.run calls it, and not
                    // before.
                    engine->createAdmin(dataBaseName, input.firstName, input.lastName, input.password, m_admin.key());
                    return 0;
                });
            });
            tells.tellNow();
        }
    });
    if (!ok)
        return false;
    m_prompter.tell(input.createAdmin
            ? configuredText(engine::keys::employeeLoginName(input.firstName.trimmed(), input.lastName.trimmed()))
            : configuredText(),
        modDataAccess::title(), Icon::Information);
    Q_EMIT finished();
    return true;
}

// Ends the setup with the same signal as a successful save, but writes nothing.
void FirstRunPresenter::cancel()
{
    Q_EMIT finished();
}

} // namespace cafe::admin
