#pragma once

#include "admin/core/ListModel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace cafe::admin {

// The display part of a list window (frmAccounts, frmUsers, frmOrders ...) without widgets: caption, view texts,
// wait cover, message line, the list or grid, the switchable controls, shown or not. The widget binds to it.
class ListWindow final : public QObject {
    Q_OBJECT
public:
    explicit ListWindow(const QString& formName, QObject* parent = nullptr);

    const QString& formName() const { return m_formName; }

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    QString getContext() const { return m_context; }
    void setContext(const QString& context) { m_context = context; }
    // The record the window was opened for (frmOrderDetail: its order), 0 for none: the window's own while it is
    // open, whatever is picked in the lists meanwhile.
    int record() const { return m_record; }
    void setRecord(int id) { m_record = id; }
    QString getAction() const { return m_action; }
    void setAction(const QString& action)
    {
        m_action = action;
        Q_EMIT actionChanged(action);
    }

    // The wait cover over the list while it is filled.
    void BlockDisplay();
    void relaseDisplay();
    bool isDisplayBlocked() const { return m_blocked; }

    QString lblMessage() const { return m_message; }
    void setLblMessage(const QString& text);
    // A read that failed stands on the message line until the list is filled again; an activation's hint
    // (showHint) does not take its place.
    void showReadFailure(const QString& text);
    bool hasReadFailure() const { return m_readFailed; }
    void showHint(const QString& text);
    // The list emptied in place (its last row paid or deleted) says so on the message line, which a hint does not
    // take until the list is filled again.
    void showEmptied(const QString& text);

    // `List` or `Grid`.
    ListModel& list() { return m_list; }
    const ListModel& list() const { return m_list; }

    // Controls that commands switch on and off (mnuAddNew, cmdPrintInvoice, CmdDelete); design state until then.
    void setDesignSwitch(const QString& control, bool on) { m_switches.insert(control, on); }
    void setSwitch(const QString& control, bool on);
    bool isSwitchedOn(const QString& control) const { return m_switches.value(control, true); }

    // The whole window takes input or not (a list waiting for the dialog it opened).
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    void show();
    void showModal();
    bool isShown() const { return m_shown; }

    // While it is read again in place (after a change made elsewhere, or by its own refresh): a show leaves an open
    // window where it stands, without the focus; a renderer may keep a view that found nothing open and empty
    // instead of closing it.
    void setFollowing(bool following) { m_following = following; }
    bool isFollowing() const { return m_following; }

Q_SIGNALS:
    void captionChanged(const QString& caption);
    void displayBlocked(bool blocked);
    void messageChanged(const QString& text);
    void switched(const QString& control, bool on);
    void showRequested(bool modal);
    void enabledChanged(bool enabled);
    void actionChanged(const QString& action);

private:
    QString m_formName;
    QString m_caption;
    QString m_context;
    QString m_action;
    int m_record = 0;
    QString m_message;
    bool m_blocked = false;
    bool m_shown = false;
    bool m_enabled = true;
    bool m_following = false;
    bool m_readFailed = false;
    bool m_emptied = false;
    ListModel m_list;
    QHash<QString, bool> m_switches;
};

// The list windows of the program by form name: a window is loaded on first use with its design state and
// unloaded when it is closed or a renderer closes it; the next use loads a fresh one.
class ListWindows final : public QObject {
    Q_OBJECT
public:
    explicit ListWindows(QObject* parent = nullptr);
    ~ListWindows() override;

    ListWindow& window(const QString& formName);
    ListWindow* find(const QString& formName) const;
    QStringList formNames() const { return m_windows.keys(); }
    bool isLoaded(const QString& formName) const { return find(formName) != nullptr; }
    // Whether a window is being read again in place.
    bool isAnyFollowing() const;
    // Hides and unloads the window; holders of a QPointer see it gone.
    void unload(const QString& formName);

Q_SIGNALS:
    void loaded(cafe::admin::ListWindow* window);
    void unloading(cafe::admin::ListWindow* window);

private:
    QHash<QString, ListWindow*> m_windows;
};

} // namespace cafe::admin
