/*
 * Gives the telephones their messages, labels, price lookups and call log entries. The windows are
 * reached through `screens` and the client's data through `session`; either may be null, and the
 * code then does nothing or answers with empty values. Work that reads the database is handed to
 * the session as a pair of functions: the first fills a shared result, the second shows it or
 * passes it on. The window helpers drop exceptions, so a failed display does not interrupt the
 * call that asked for it.
 */
#include "client/phone/PhoneHost.h"

#include "client/core/LanguageTable.h"
#include "client/phone/PhoneSeams.h"
#include "client/session/ClientEngine.h"
#include "client/session/SessionSettings.h"
#include "common/Regional.h"

#include <QTime>

#include <memory>

namespace cafe::client {

void PhoneHost::tellFailure(const QString& text)
{
    try {
        if (screens)
            screens->showError(ErrorRequest{text, false, false, false}, [] {});
    } catch (...) {
    }
}

void PhoneHost::message(const QString& key)
{
    try {
        if (screens)
            screens->showMessage(MessageRequest{key, true, false, QStringLiteral("CmdOK")}, [](DialogAnswer) {});
    } catch (...) {
    }
}

void PhoneHost::showRemainingTime()
{
    try {
        if (session && screens)
            screens->setRemainingTimeLabel(session->getRemainingTimeText());
    } catch (...) {
    }
}

void PhoneHost::showAmount(double amount)
{
    try {
        if (amountLabel)
            amountLabel(Regional::currencyText(amount));
    } catch (...) {
    }
}

void PhoneHost::setPointerBusy(bool busy)
{
    try {
        if (screens)
            screens->setPointerBusy(busy);
    } catch (...) {
    }
}

void PhoneHost::showPrefixList()
{
    if (!session)
        return;
    setPointerBusy(true);
    // Read beside the windows. A list that cannot be read is told as such: shown empty, it would say that no
    // number can be called from here. The engine keeps its failure to itself and leaves the table as it was given,
    // without columns, where a list read has them even without rows. The database is the setting's, as before any
    // login.
    auto prefixes = std::make_shared<ResultTable>();
    // Both functions hold the list and the failure through shared pointers, as this method may
    // have returned before either of them runs.
    auto failure = std::make_shared<std::exception_ptr>();
    // The pointers are copied so that the second function does not need this PhoneHost; the
    // session and the windows must still exist when it runs.
    ClientSession* s = session;
    ClientScreens* shownOn = screens;
    try {
        // The database name is read here, before the work starts, and travels with it.
        session->calls().run([prefixes, failure, db = sessionsettings::dataBaseName()] {
            try {
                ClientEngine::createEngine()->getPrefixListForClientInfo(*prefixes, db);
            } catch (...) {
                *failure = std::current_exception();
            }
        }, [prefixes, failure, s, shownOn] {
            if (!shownOn)
                return;
            try {
                if (!*failure && prefixes->columnCount() > 0) {
                    shownOn->showPrefixList(*prefixes);
                    return;
                }
                // The general text stands when there is no exception to ask, as with a table
                // without columns; a std::exception replaces it with a fuller one.
                QString shown = s->builtInText(QStringLiteral("MSG_PRICE_LIST_UNREAD"));
                try {
                    if (*failure)
                        std::rethrow_exception(*failure);
                } catch (const std::exception& e) {
                    shown = s->engine().failureText(e, shown);
                } catch (...) {
                }
                shownOn->showError(ErrorRequest{shown, false, false, false}, [] {});
            } catch (...) {
            }
        });
    } catch (...) {
    }
    // Reached also when the read could not be started, so the hourglass does not stay.
    setPointerBusy(false);
}

void PhoneHost::lookUpPrice(const QString& number, std::function<void(const PhonePrice&)> priced)
{
    // Without a session `priced` is called before this method returns, with no failure text, which
    // looks the same as a number without a price.
    if (!session) {
        priced(PhonePrice());
        return;
    }
    auto found = std::make_shared<PhonePrice>();
    ClientSession* s = session;
    session->engineCall([found, number](WorkstationDataAccess& engine, const QString& db) {
        found->perMinute = engine.getPriceForPhonePrefix(db, number, found->providerPerMinute, found->destination);
    }, [found, s, priced = std::move(priced)](std::exception_ptr failure) {
        if (!failure) {
            priced(*found);
            return;
        }
        // A new object is used because the failed lookup may have filled part of `found`.
        PhonePrice failed;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            failed.failure = s->engine().failureText(e, s->builtInText(QStringLiteral("MSG_PRICE_UNREAD")));
        } catch (...) {
            failed.failure = s->builtInText(QStringLiteral("MSG_PRICE_UNREAD"));
        }
        priced(failed);
    });
}

void PhoneHost::writeCallLog(const CallLogEntry& entry)
{
    writeCallLogLine(entry);
    callLog.write(entry);
}

CallLogEntry PhoneHost::logEntry(CallLogEntry::Mode mode)
{
    CallLogEntry e;
    e.mode = mode;
    if (session) {
        SessionState& s = session->state();
        // The name has its own try: if it fails, it stays empty and the other fields are still
        // filled.
        try {
            e.computerName = session->getLocalComputerName();
        } catch (...) {
        }
        e.computerIP = s.getComputerIP();
        e.userName = s.getLoginName();
        e.lastName = s.getLastName();
        e.firstName = s.getFirstName();
    }
    return e;
}

void PhoneHost::readCallTexts(const QStringList& table, QString& timeText, QString& costText)
{
    for (const QString& entry : table) {
        const LanguageText t = splitLanguageEntry(entry);
        if (!t.valid)
            continue;
        // Keys must match in case too: "call_cost" changes nothing.
        if (t.key == QLatin1String("CALL_COST"))
            costText = t.text;
        else if (t.key == QLatin1String("CALL_TIME"))
            timeText = t.text;
    }
}

QString PhoneHost::callTimeLabel(const QString& text, qint32 seconds)
{
    // The clock starts again after a day: 90061 seconds leave 3661, shown as 01:01:01.
    const QString time = Regional::timeText(QTime(0, 0).addSecs(seconds % 86400));
    // Each "$" is replaced. A text without one, the empty text included, is dropped whole for the
    // default lead, since it has no place for the value.
    if (text.contains(QLatin1Char('$')))
        return QString(text).replace(QLatin1Char('$'), time);
    return QStringLiteral("Elapsed Time: ") + time;
}

QString PhoneHost::callCostLabel(const QString& text, double cost)
{
    const QString value = Regional::currencyText(cost);
    if (text.contains(QLatin1Char('$')))
        return QString(text).replace(QLatin1Char('$'), value);
    return QStringLiteral("Call Cost: ") + value;
}

} // namespace cafe::client
