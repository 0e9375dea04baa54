/*
 * Keeps a dialog's state in maps and sets by control name and announces each change through
 * signals, so that a widget can follow it and the logic runs without one. Values go through
 * setField, which stores, signals and then runs the subclass's change handler. The typed readers
 * turn a box's text into a checked value or throw a refusal that carries the box's name; attempt
 * catches it, tells the reason and moves the focus there. Showing and unloading share the shown,
 * completed and unloaded flags, and an unloaded presenter cannot be unloaded a second time.
 */
#include "admin/core/DialogPresenter.h"

#include <utility>

#include "admin/core/StatusPanel.h"
#include "admin/core/modDataAccess.h"
#include "common/TypedDate.h"
#include "common/TypedQuantity.h"
#include "platform/EngineError.h"
#include "platform/FailureMessage.h"

#include <QMetaObject>
#include <QPointer>
#include <QTime>

#include <stdexcept>

namespace cafe::admin {

DialogPresenter::DialogPresenter(QString formName, QString caption, Services services, QObject* parent)
    : QObject(parent), m_s(services), m_formName(std::move(formName)), m_caption(std::move(caption))
{
}

namespace {

// A refused amount (or quantity or name) says why, also where attempt shows a fixed text for other failures, and names the box that
// holds it, so that the typing goes on there.
class AmountRefused : public ToldFailure {
public:
    AmountRefused(const QString& why, QString box)
        : ToldFailure(why), control(std::move(box))
    {
    }
    QString control;
};

// Shared by the box reader and the list-cell reader. The control name goes into the refusal only,
// so an empty one is allowed.
double amountIn(
    const QString& label, const QString& typed, TypedAmount::Sign sign, const QString& control, int decimals)
{
    QString error;
    const auto amount = TypedAmount::read(label, typed, sign, &error, decimals);
    if (!amount)
        throw AmountRefused(error, control);
    return *amount;
}

} // namespace

double DialogPresenter::typedAmount(
    const QString& control, const QString& label, TypedAmount::Sign sign, int decimals) const
{
    return amountIn(label, text(control), sign, control, decimals);
}

double DialogPresenter::amountOf(const QString& label, const QString& typed, TypedAmount::Sign sign)
{
    // A list cell has no box of its own: the empty control name makes attempt tell the reason and
    // leave the focus alone.
    return amountIn(label, typed, sign, QString(), TypedAmount::moneyDecimals);
}

int DialogPresenter::typedQuantity(const QString& control, const QString& label, int minimum, int maximum) const
{
    QString error;
    const auto quantity = TypedQuantity::read(label, text(control), minimum, maximum, &error);
    if (!quantity)
        throw AmountRefused(error, control);
    return *quantity;
}

QString DialogPresenter::typedName(const QString& control, const QString& label) const
{
    const QString typed = text(control);
    // Trimming serves the test only. A name of blanks is refused, but "  Anna" is returned with
    // its blanks as typed.
    if (typed.trimmed().isEmpty())
        throw AmountRefused(label + QStringLiteral(": Bitte geben Sie einen Namen ein."), control);
    return typed;
}

QDateTime DialogPresenter::typedDate(const QString& control, const QString& label) const
{
    QString error;
    const auto date = TypedDate::read(label, text(control), &error);
    if (!date)
        throw AmountRefused(error, control);
    return *date;
}

// Unlike typedDate, this hands back the text itself and not a parsed date, so what was typed is
// kept as it stands.
QString DialogPresenter::typedDateText(const QString& control, const QString& label) const
{
    const QString typed = text(control);
    QString error;
    if (!TypedDate::possible(label, typed, &error))
        throw AmountRefused(error, control);
    return typed;
}

void DialogPresenter::setField(const QString& control, const QVariant& value)
{
    // An unchanged value stops here, which also ends the recursion when a change handler writes
    // the same value back. The type is compared too, since QVariant can call an int 1 and a double
    // 1.0 equal. A control without an entry counts as changed, even when the new value is empty.
    const auto it = m_fields.constFind(control);
    if (it != m_fields.constEnd() && *it == value && it->typeId() == value.typeId())
        return;
    // Stored before the signal and the handler, so both read the new value through field().
    m_fields.insert(control, value);
    Q_EMIT fieldChanged(control);
    onChange(control);
}

QVariant DialogPresenter::field(const QString& control) const
{
    return m_fields.value(control);
}

void DialogPresenter::setCaption(const QString& caption)
{
    m_caption = caption;
    Q_EMIT captionChanged(caption);
}

void DialogPresenter::setControlEnabled(const QString& control, bool enabled)
{
    enabled ? void(m_disabled.remove(control)) : void(m_disabled.insert(control));
    Q_EMIT controlChanged(control);
}

void DialogPresenter::setControlVisible(const QString& control, bool visible)
{
    visible ? void(m_hidden.remove(control)) : void(m_hidden.insert(control));
    Q_EMIT controlChanged(control);
}

void DialogPresenter::setControlLocked(const QString& control, bool locked)
{
    locked ? void(m_locked.insert(control)) : void(m_locked.remove(control));
    Q_EMIT controlChanged(control);
}

void DialogPresenter::freezeFields(bool frozen)
{
    if (!frozen) {
        // The set is emptied before the first controlChanged goes out, so a listener that asks
        // fieldsFrozen() already gets false.
        const QSet<QString> frozenNow = std::exchange(m_frozen, {});
        for (const QString& control : frozenNow)
            setControlEnabled(control, true);
        return;
    }
    const auto keptOpen = [](const QString& control) {
        for (const char* prefix : {"cmd", "tab", "lbl", "frame"})
            if (control.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
                return true;
        return false;
    };
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        // A box that is disabled already is not recorded, so unfreezing won't enable what the
        // dialog itself had switched off. For the same reason a second freeze in a row leaves the
        // recorded boxes as they are.
        if (keptOpen(it.key()) || !isControlEnabled(it.key()))
            continue;
        m_frozen.insert(it.key());
        setControlEnabled(it.key(), false);
    }
}

void DialogPresenter::addListItems(const QString& control, const QStringList& items)
{
    m_items[control] << items;
    Q_EMIT itemsChanged(control);
}

void DialogPresenter::setItems(const QString& control, const QStringList& items)
{
    m_items.insert(control, items);
    Q_EMIT itemsChanged(control);
}

void DialogPresenter::show(bool modal)
{
    m_shown = true;
    m_completed = false;
    // The presenter may be deleted while the modal window is open; the guarded pointer turns null
    // then, and the checks below keep from touching members of a dead object.
    QPointer<DialogPresenter> self(this);
    Q_EMIT showRequested(modal);
    if (modal && self && whileModal)
        whileModal(*this);
    // A modal window closed by other means than its own handlers (the widget gone) ends as unloaded.
    if (modal && self && m_shown)
        unload();
}

void DialogPresenter::escape()
{
    const QString cancel = QStringLiteral("cmdCancel");
    if (!isControlVisible(cancel) || !isControlEnabled(cancel))
        return;
    // The handler is called by name through the meta-object system, because it is declared in the
    // subclass, where it must be invokable.
    QMetaObject::invokeMethod(this, "cmdCancel_Click");
}

void DialogPresenter::unload(bool completed)
{
    if (m_unloaded)
        return;
    // Set before the signal and Form_Unload, so that a nested unload from either returns at once.
    // The result is stored early too, and the registry comes last, after the subclass has finished
    // its own unloading.
    m_unloaded = true;
    m_completed = completed;
    m_shown = false;
    Q_EMIT hideRequested();
    Form_Unload();
    if (m_s.dialogs)
        m_s.dialogs->unload(m_formName);
}

void DialogPresenter::setFocusTo(const QString& control)
{
    m_focus = control;
    Q_EMIT focusRequested(control);
}

void DialogPresenter::showHint(const QString& text)
{
    m_s.status.setPanelText(3, text);
    setField(QStringLiteral("lblMessage"), text);
}

void DialogPresenter::clearHint()
{
    // Clears the status panel only; lblMessage keeps the last hint.
    m_s.status.setPanelText(3, QString());
}

void DialogPresenter::tell(const QString& text, Icon icon) const
{
    m_s.prompter.tell(text, QStringLiteral("Zorvane"), icon);
}

bool DialogPresenter::attempt(Icon icon, const std::function<void()>& body, const QString& fixedText) const
{
    try {
        body();
        // The refusal is caught ahead of the general handler, so its own reason is shown even when
        // fixedText is given. The message comes first and the focus moves after it.
        return true;
    } catch (const AmountRefused& refused) {
        tell(QString::fromUtf8(refused.what()), icon);
        // The focus is the window's state, not the presenter's: reading presenters stay const.
        if (!refused.control.isEmpty())
            const_cast<DialogPresenter*>(this)->setFocusTo(refused.control);
    } catch (const std::exception& error) {
        // Called even when fixedText replaces its result, because this call writes the log.
        const QString shown = modDataAccess::shownText(error); // logs the whole failure
        tell(fixedText.isEmpty() ? shown : fixedText, icon);
    }
    return false;
}

QStringList DialogPresenter::halfHourTimes()
{
    QStringList times;
    // Gives 48 entries: the last pass has minutes = 1410, which is 84600 seconds after midnight,
    // or "23:30".
    for (int minutes = 0; minutes < 24 * 60; minutes += 30)
        times << QTime(0, 0).addSecs(minutes * 60).toString(QStringLiteral("HH:mm"));
    return times;
}

} // namespace cafe::admin
