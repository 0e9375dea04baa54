#include "client/session/ClientEngine.h"

#include "client/core/LanguageTable.h"
#include "client/session/LeftSessionClose.h"
#include "client/session/SessionSettings.h"
#include "platform/Database.h"
#include "platform/EngineError.h"
#include "platform/FailureMessage.h"
#include "platform/ObjectFactory.h"
#include "schema/Translations.h"

namespace cafe::client {

QString ClientEngine::progId()
{
    return QString::fromLatin1(sessionsettings::useSQLServer() == 1 ? SeatStoreProgId : DataEngineProgId);
}

std::unique_ptr<WorkstationDataAccess> ClientEngine::createEngine()
{
    return ObjectFactory::createWorkstationDataAccess(progId());
}

QString ClientEngine::shownText(const QString& text) const
{
    QString shown = text;
    for (const QString& secret : {m_state.getDataBaseName(), sessionsettings::dataBaseName()}) {
        if (Database::isPostgreSQLLocator(secret) && !secret.trimmed().isEmpty())
            shown.replace(secret.trimmed(), QStringLiteral("(database)"));
    }
    return shown;
}

QString ClientEngine::loggedText(const std::exception& error) const
{
    return shownText(FailureMessage::logText(error));
}

QString ClientEngine::failureText(const std::exception& error, const QString& whatFailed) const
{
    qWarning("%s", qPrintable(loggedText(error)));
    if (isLockWait(error)) {
        // As ClientSession's own messages: a table without the key (an older cafe database) gives the English text
        // an installation writes, no table at all the cafe's German.
        const QString key = QStringLiteral("MSG_DATA_BUSY");
        const QStringList& table = m_state.getLanguageTable();
        QString busy = messageText(table, key);
        if (busy == key)
            busy = engine::builtInText(key, table.isEmpty());
        return whatFailed.isEmpty() ? busy : whatFailed + QStringLiteral("\r\n\r\n") + busy;
    }
    return shownText(FailureMessage::of(error, whatFailed));
}

bool ClientEngine::isLockWait(const std::exception& error)
{
    if (const auto* e = dynamic_cast<const EngineError*>(&error))
        return e->kind() == FailureKind::Busy;
    if (const auto* e = dynamic_cast<const DbError*>(&error))
        return e->kind() == FailureKind::Busy;
    return false;
}

namespace {

// The server cannot be reached, or did not answer in time (a file on its share that went away counts).
bool notAnswering(FailureKind kind)
{
    switch (kind) {
    case FailureKind::NoDatabase:
    case FailureKind::CannotOpen:
    case FailureKind::IoError:
    case FailureKind::NoConnection:
    case FailureKind::NoAnswer:
    case FailureKind::ConnectionLost:
        return true;
    default:
        return false;
    }
}

} // namespace

EngineFailure ClientEngine::failureOf(const std::exception_ptr& failure)
{
    if (!failure)
        return EngineFailure::None;
    try {
        std::rethrow_exception(failure);
    } catch (const EngineError& e) {
        if (e.kind() == FailureKind::Busy)
            return EngineFailure::DataBusy;
        // A database that could not be opened, passed on under the data layer's number without a kind.
        const bool unopened = e.kind() == FailureKind::Own && e.number() == DbError::ConnectionFailed;
        return notAnswering(e.kind()) || unopened ? EngineFailure::NoAnswer : EngineFailure::Other;
    } catch (const DbError& e) {
        if (e.kind() == FailureKind::Busy)
            return EngineFailure::DataBusy;
        return notAnswering(e.kind()) ? EngineFailure::NoAnswer : EngineFailure::Other;
    } catch (...) {
        return EngineFailure::Other;
    }
}

QString ClientEngine::sessionEndedKey(EngineFailure kind)
{
    switch (kind) {
    case EngineFailure::DataBusy:
        return QStringLiteral("MSG_SESSION_DATA_BUSY");
    case EngineFailure::Other:
        return QStringLiteral("MSG_SESSION_SERVER_FAULT");
    case EngineFailure::None:
    case EngineFailure::NoAnswer:
        break;
    }
    return QStringLiteral("MSG_SERVER_NOT_ANSWERING");
}

namespace {

// A call made apart from a session: its failure answers `failed` and the text for the log.
template <class T, class F>
T answered(T failed, QString* error, F&& call)
{
    try {
        auto engine = ClientEngine::createEngine();
        return call(*engine);
    } catch (const std::exception& failure) {
        if (error) {
            SessionState state;
            *error = ClientEngine(state).loggedText(failure);
        }
        return failed;
    }
}

} // namespace

bool ClientEngine::closeLeftSessions(const QString& computerName, QString* error)
{
    return answered(false, error, [&](WorkstationDataAccess& engine) {
        LeftSessionClose().land(engine, sessionsettings::dataBaseName(), computerName);
        return true;
    });
}

bool ClientEngine::setComputerInOrder(const QString& computerName, bool inOrder, OutOfOrderBy by, QString* error)
{
    return answered(false, error, [&](WorkstationDataAccess& engine) {
        engine.setComputerInOrder(sessionsettings::dataBaseName(), computerName, inOrder, by);
        return true;
    });
}

namespace {

// The number the server engine gives every failure of its database (ADO's for an error of the server).
constexpr int serverFailureNumber = -2147217900;

} // namespace

bool ClientEngine::isDatabaseFailure(const std::exception& error)
{
    if (dynamic_cast<const DbError*>(&error))
        return true;
    const auto* e = dynamic_cast<const EngineError*>(&error);
    if (!e)
        return false;
    // The main engine passes database failures on under the data layer's own numbers.
    switch (e->number()) {
    case DbError::ConnectionFailed:
    case DbError::StatementFailed:
    case DbError::TransactionFailed:
    case serverFailureNumber:
        return true;
    default:
        return false;
    }
}

double ClientEngine::engineGetCurrentRate()
{
    try {
        auto engine = createEngine();
        return engine->getCurrentRate(m_state.getDataBaseName());
    } catch (...) {
        return 0;
    }
}

} // namespace cafe::client
