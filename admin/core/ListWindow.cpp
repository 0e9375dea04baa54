/*
 * Keeps the display state of list windows apart from any widget and tells a bound widget of
 * changes by signals. The setters store the value first and emit afterwards, so a slot that reads
 * the window back sees the new state. Two flags guard the message line: a failed read or an
 * emptied list holds its text against hints until the list model is reset. ListWindows creates
 * windows by form name on demand, owns them, and announces each load and unload.
 */
#include "admin/core/ListWindow.h"

#include <algorithm>

namespace cafe::admin {

// The reset connection clears both message flags, so a failure or emptied text has to be set after
// the list's reset, not before it.
ListWindow::ListWindow(const QString& formName, QObject* parent) : QObject(parent), m_formName(formName)
{
    // Switches that are off in the windows' designs.
    if (formName == QLatin1String("frmOrders"))
        m_switches.insert(QStringLiteral("cmdPrintInvoice"), false);
    if (formName == QLatin1String("frmEmployeeLog"))
        m_switches.insert(QStringLiteral("CmdDelete"), false);
    // Filled again, the list no longer shows a failed read.
    connect(&m_list, &QAbstractItemModel::modelReset, this, [this] { m_readFailed = m_emptied = false; });
}

void ListWindow::setCaption(const QString& caption)
{
    m_caption = caption;
    Q_EMIT captionChanged(caption);
}

void ListWindow::BlockDisplay()
{
    m_blocked = true;
    Q_EMIT displayBlocked(true);
}

void ListWindow::relaseDisplay()
{
    m_blocked = false;
    Q_EMIT displayBlocked(false);
}

void ListWindow::setLblMessage(const QString& text)
{
    m_message = text;
    Q_EMIT messageChanged(text);
}

void ListWindow::showReadFailure(const QString& text)
{
    setLblMessage(text);
    m_readFailed = true;
}

void ListWindow::showHint(const QString& text)
{
    if (!m_readFailed && !m_emptied)
        setLblMessage(text);
}

void ListWindow::showEmptied(const QString& text)
{
    setLblMessage(text);
    m_emptied = true;
}

void ListWindow::setSwitch(const QString& control, bool on)
{
    m_switches.insert(control, on);
    Q_EMIT switched(control, on);
}

void ListWindow::setEnabled(bool enabled)
{
    m_enabled = enabled;
    Q_EMIT enabledChanged(enabled);
}

// A window already open keeps its place while it is read again; a first show goes out even then.
void ListWindow::show()
{
    if (m_following && m_shown)
        return;
    m_shown = true;
    Q_EMIT showRequested(false);
}

void ListWindow::showModal()
{
    m_shown = true;
    Q_EMIT showRequested(true);
}

ListWindows::ListWindows(QObject* parent) : QObject(parent) {}

ListWindows::~ListWindows()
{
    qDeleteAll(m_windows);
}

ListWindow& ListWindows::window(const QString& formName)
{
    if (auto* existing = find(formName))
        return *existing;
    // Made without a parent: the hash owns it, and unload or the destructor deletes it.
    auto* window = new ListWindow(formName);
    m_windows.insert(formName, window);
    // Sent after the insert, so a slot that asks for the same form gets this window and not a
    // second one.
    Q_EMIT loaded(window);
    return *window;
}

ListWindow* ListWindows::find(const QString& formName) const
{
    return m_windows.value(formName, nullptr);
}

bool ListWindows::isAnyFollowing() const
{
    return std::any_of(m_windows.cbegin(), m_windows.cend(), [](const ListWindow* w) { return w->isFollowing(); });
}

void ListWindows::unload(const QString& formName)
{
    // Taken out before the signal: during unloading the form no longer counts as loaded, though
    // the object is still alive for the slots.
    ListWindow* window = m_windows.take(formName);
    if (!window)
        return;
    Q_EMIT unloading(window);
    delete window;
}

} // namespace cafe::admin
