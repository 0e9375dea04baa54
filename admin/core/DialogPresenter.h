#pragma once

#include "admin/core/EditorDialog.h"
#include "common/Prompter.h"
#include "common/TypedAmount.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace cafe::admin {

class StatusPanel;

// The logic of one dialog without widgets: it holds the controls' values by objectName (text boxes and combo
// texts as text, check and option boxes as truth values, sliders and tab strips as numbers), their lists,
// shown and enabled states, the caption and the mode text. A change of a value, typed or written by code, runs
// the dialog's change handler for that control (onChange). The widget, laid out in a Designer form, shows what
// this holds and calls the handlers by name: a button's "<name>_Click", a combo's choice "<name>_Click", Enter
// in a box "<name>_KeyPress" with 13, when the subclass declares them Q_INVOKABLE.
class DialogPresenter : public QObject, public EditorDialog {
    Q_OBJECT
public:
    struct Services {
        Prompter& prompter;
        StatusPanel& status;
        // The registry that unloads the dialog; null for a dialog that its opener deletes.
        Dialogs* dialogs = nullptr;
    };

    DialogPresenter(QString formName, QString caption, Services services, QObject* parent = nullptr);

    // FieldForm, EditorDialog
    void setField(const QString& control, const QVariant& value) override;
    QVariant field(const QString& control) const override;
    QString formName() const override { return m_formName; }
    QString caption() const override { return m_caption; }
    void setCaption(const QString& caption) override;
    void setAction(const QString& action) override { m_action = action; }
    QString getAction() const { return m_action; }
    void setControlEnabled(const QString& control, bool enabled) override;
    void setControlVisible(const QString& control, bool visible) override;
    // A locked box shows its text and takes no typing; Tab passes it by.
    void setControlLocked(const QString& control, bool locked);
    // While the outcome of the dialog's write is unknown (its answer was lost), every box keeps what was sent, so
    // that OK again sends that write and nothing else; its buttons, the tab strip and labels stay as they are.
    // Unfreezing gives back what freezing took.
    void freezeFields(bool frozen);
    bool fieldsFrozen() const { return !m_frozen.isEmpty(); }
    bool isControlLocked(const QString& control) const { return m_locked.contains(control); }
    void addListItems(const QString& control, const QStringList& items) override;
    void selectTab(const QString& tabStrip, int index) override { setField(tabStrip, index); }
    void show(bool modal) override;
    bool completed() const override { return m_completed; }
    void tellAboutBox(const QString& text) override { tell(text, Icon::Exclamation); }

    // The dialogs' answer to a box that does not hold what it must.
    static QString invalidInputText()
    {
        return QStringLiteral("Die Eingabe ist ungültig. Bitte versuchen sie es erneut.");
    }
    // The times of a day on the half hour, "00:00" to "23:30", for the dialogs' time boxes.
    static QStringList halfHourTimes();

    QString text(const QString& control) const { return field(control).toString(); }
    bool isChecked(const QString& control) const { return field(control).toBool(); }
    // Replaces a list control's entries; its text stays.
    void setItems(const QString& control, const QStringList& items);
    QStringList items(const QString& control) const { return m_items.value(control); }
    bool isControlEnabled(const QString& control) const { return !m_disabled.contains(control); }
    bool isControlVisible(const QString& control) const { return !m_hidden.contains(control); }
    bool isShown() const { return m_shown; }
    const QSet<QString>& hiddenControls() const { return m_hidden; }
    const QSet<QString>& disabledControls() const { return m_disabled; }
    const QSet<QString>& lockedControls() const { return m_locked; }
    // The control that last asked for the focus.
    QString focusControl() const { return m_focus; }

    // What the window does on activation and when it is closed by Esc or its close box (by default the
    // cancel button's handler, while that button is shown and enabled).
    virtual void Form_Activate() {}
    virtual void escape();

    // Tests: runs while a modal show is "open", in place of the widget's event loop.
    std::function<void(DialogPresenter&)> whileModal;

Q_SIGNALS:
    void fieldChanged(const QString& control);
    void controlChanged(const QString& control);
    void itemsChanged(const QString& control);
    void captionChanged(const QString& caption);
    void focusRequested(const QString& control);
    void showRequested(bool modal);
    void hideRequested();

protected:
    // The change handler of a control; runs after every change of its value.
    virtual void onChange(const QString& control) { Q_UNUSED(control); }
    // Runs as the window unloads, before it leaves the registry.
    virtual void Form_Unload() {}

    // Hides the window and unloads it; `completed` tells the opener that the dialog did its work.
    void unload(bool completed = false);
    void setFocusTo(const QString& control);
    // The window's hint: the main window's status panel 3 and lblMessage.
    void showHint(const QString& text);
    void clearHint();
    void tell(const QString& text, Icon icon) const;
    // The amount in a money box; a box that holds none throws the reason, led by the box's label, for attempt.
    double typedAmount(const QString& control, const QString& label,
        TypedAmount::Sign sign = TypedAmount::Sign::NotNegative, int decimals = TypedAmount::moneyDecimals) const;
    // The whole number of pieces in a box, from `minimum` to `maximum`; refused as typedAmount refuses.
    int typedQuantity(const QString& control, const QString& label, int minimum, int maximum) const;
    // The text of a box that names something: refused when it is empty (the window keeps it to its column).
    QString typedName(const QString& control, const QString& label) const;
    // The date in a box that must hold one; refused as typedAmount refuses.
    QDateTime typedDate(const QString& control, const QString& label) const;
    // The text of a free-text box for a date (a birth date): a date that does not exist is refused as above.
    QString typedDateText(const QString& control, const QString& label) const;
    // The same for an amount typed elsewhere (a cell of a list).
    static double amountOf(
        const QString& label, const QString& typed, TypedAmount::Sign sign = TypedAmount::Sign::NotNegative);
    // Runs body; a failure shows its text (or `fixedText` when given) with the icon and gives false.
    bool attempt(Icon icon, const std::function<void()>& body, const QString& fixedText = {}) const;

    Services m_s;

private:
    QString m_formName;
    QString m_caption;
    QString m_action;
    QHash<QString, QVariant> m_fields;
    QHash<QString, QStringList> m_items;
    QSet<QString> m_disabled;
    QSet<QString> m_hidden;
    QSet<QString> m_locked;
    QSet<QString> m_frozen;
    QString m_focus;
    bool m_shown = false;
    bool m_completed = false;
    bool m_unloaded = false;
};

} // namespace cafe::admin
