/*
 * Keeps at most one loaded dialog per form name and makes it on demand. dialog() first asks
 * find(), then runs the registered factory, records the result and announces it; unload() drops
 * the record, disposes of the owner and announces that. The owner is held by a guarded pointer, so
 * a dialog destroyed elsewhere is noticed at the next find(). A factory has to be registered
 * before its name is first requested, or dialog() throws.
 */
#include "admin/windows/ProgramDialogs.h"
#include "platform/FailureMessage.h"

#include <QHash>
#include <QtGlobal>

#include <stdexcept>

namespace cafe::admin {

ProgramDialogs::ProgramDialogs(QObject* parent) : QObject(parent) {}

ProgramDialogs::~ProgramDialogs()
{
    // Deleted at once rather than through deleteLater(), since the event loop may not run again.
    // An owner that is already gone reads as null, and deleting null does nothing.
    for (auto& entry : m_loaded)
        delete entry.owner.data();
    m_closed.reset();
}

void ProgramDialogs::keepClosedWindows(Clock& clock)
{
    // Until this is called m_closed is null and unload() leaves every owner to deleteLater(). A
    // second call replaces the keeper and destroys the earlier one.
    m_closed = std::make_unique<ClosedWindowsKept>(clock);
}

QString ProgramDialogs::caption(const QString& formName)
{
    // The windows' own captions, as the staff see them; an editor's as it opens for a new entry.
    static const QHash<QString, QString> captions{
        {QStringLiteral("frmNewUser"), QStringLiteral("User")},
        {QStringLiteral("frmNewAccount"), QStringLiteral("Account anlegen")},
        {QStringLiteral("frmAccountCreation"), QStringLiteral("Account anlegen")},
        {QStringLiteral("frmNewEmployee"), QStringLiteral("Neuer Mitarbeiter")},
        {QStringLiteral("frmNewComputer"), QStringLiteral("Neuer Computer")},
        {QStringLiteral("frmNewApplication"), QStringLiteral("Neue Applikation")},
        {QStringLiteral("frmNewScreenSaver"), QStringLiteral("Neue Screensaver Seite")},
        {QStringLiteral("frmNewStock"), QStringLiteral("Wareninformation")},
        {QStringLiteral("frmNewPaymentForm"), QStringLiteral("Neue Zahlungsart")},
        {QStringLiteral("frmPaymentMode"), QStringLiteral("Zahlungsart")},
        {QStringLiteral("frmIPPhone"), QStringLiteral("Neue Vorwahl erstellen")},
        {QStringLiteral("frmClientConfig"), QStringLiteral("Client Konfiguration")},
        {QStringLiteral("frmOrderDetail"), QStringLiteral("Bestellung Detail")},
        {QStringLiteral("frmOrdersOnDesk"), QStringLiteral("Bestellung annehemen")},
        {QStringLiteral("frmSearch"), QStringLiteral("Suchen und bearbeiten")},
        {QStringLiteral("frmSetRate"), QStringLiteral("Stundensätze")},
        {QStringLiteral("frmSpecialOffer"), QStringLiteral("Spezialangebote")},
        {QStringLiteral("frmProgressiveRate"), QStringLiteral("Progressiver Stundensatz (Flat Accounts)")},
        {QStringLiteral("frmReportingDate"), QStringLiteral("Report")},
        {QStringLiteral("frmIpCallReport"), QStringLiteral("Anrufsprotokoll Report")},
        {QStringLiteral("frmTouristAccount"), QStringLiteral("Tourist Account")},
        {QStringLiteral("frmStockItems"), QStringLiteral("Lagerbestand Kontrolle")},
        {QStringLiteral("RPT_WareHouse"), QStringLiteral("Lagerbestand Report")},
    };
    // An unknown name comes back unchanged, so a message built from it still names something.
    return captions.value(formName, formName);
}

QString ProgramDialogs::missingText(const QString& formName)
{
    return QStringLiteral("Das Fenster \"%1\" konnte nicht geöffnet werden.").arg(caption(formName));
}

void ProgramDialogs::registerDialog(const QString& formName, Factory factory)
{
    // Registering a name again replaces its factory, but a dialog already loaded stays in use
    // until it is unloaded.
    m_factories.insert(formName, std::move(factory));
}

EditorDialog& ProgramDialogs::dialog(const QString& formName)
{
    if (EditorDialog* d = find(formName))
        return *d;
    const auto factory = m_factories.constFind(formName);
    if (factory == m_factories.constEnd()) {
        // Every window the program opens registers itself; a name without one is a programming error.
        qCritical("No window is registered under the form name %s", qPrintable(formName));
        throw ToldFailure(missingText(formName));
    }
    // Nothing is recorded until the factory has returned, so if it throws, no entry is left behind
    // and the next call tries again.
    const Loaded made = (*factory)();
    m_loaded.insert(formName, Entry{made.owner, made.dialog, made.window});
    // Sent after the insert, so a slot that calls find() already gets the new dialog.
    Q_EMIT loaded(formName);
    return *made.dialog;
}

EditorDialog* ProgramDialogs::find(const QString& formName)
{
    const auto it = m_loaded.constFind(formName);
    if (it == m_loaded.constEnd())
        return nullptr;
    // With the owner gone the raw dialog pointer may dangle. The stale entry is removed and the
    // dialog counts as not loaded, so dialog() makes a new one.
    if (!it->owner) {
        m_loaded.remove(formName);
        return nullptr;
    }
    return it->dialog;
}

void ProgramDialogs::unload(const QString& formName)
{
    const auto it = m_loaded.find(formName);
    if (it == m_loaded.end())
        return;
    QPointer<QObject> owner = it->owner;
    // Worked out before the erase, which invalidates the iterator. A dialog without a window of
    // its own, or with one still on the screen, does not count as closed and goes through
    // deleteLater(). isHidden() also holds for a window that was never shown.
    const bool closed = it->window && it->window->isHidden();
    m_loaded.erase(it);
    // The dialog may be the caller (its own OK): it goes once control is back in the event loop.
    if (owner && closed && m_closed)
        m_closed->keep(owner);
    else if (owner)
        owner->deleteLater();
    // The entry is gone by now, so a slot that asks for the same name gets a newly made dialog.
    Q_EMIT unloaded(formName);
}

} // namespace cafe::admin
