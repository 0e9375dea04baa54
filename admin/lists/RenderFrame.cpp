/*
 * Runs the progress window beside a list render and supplies the captions, empty-read handling and
 * column widths that lists share. A RenderProgress is built before the rows, stepped as they are
 * made and then closed. A step that is not due stays pending until a later step replaces it or
 * close() puts it into the window.
 */
#include "admin/lists/RenderFrame.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ProgressWindow.h"
#include "common/Regional.h"

namespace cafe::admin {

// The result of begin() is kept because close() may end only a run that this object began; one
// begun outside stays open.
RenderProgress::RenderProgress(RenderServices& services, int count, Shows shows)
    : m_services(services), m_ownRun(services.progress.begin()), m_pace(services.refreshEvery, services.elapsedMs)
{
    ProgressWindow& progress = m_services.progress;
    progress.setMinimum(1);
    progress.setMaximum(count + 1);
    progress.setCancel(false);
    m_pace.skipWhileTheClockStands();
    m_startedAt = m_services.elapsedMs();
    if (shows == Shows::AtOnce) {
        m_windowShown = true;
        progress.show();
    }
}

void RenderProgress::show(int row, const QString& text)
{
    m_pending = false;
    m_services.progress.setValue(row);
    m_services.progress.setLblRender(text);
}

void RenderProgress::showAndLetEventsRun(int row, const QString& text)
{
    show(row, text);
    // Under Shows::WhenSlow the window first appears here: with an interval of 50 ms, a step shown
    // 30 ms after the start leaves it hidden, one at 50 ms shows it.
    if (!m_windowShown && m_services.elapsedMs() - m_startedAt >= m_services.refreshEvery.count()) {
        m_windowShown = true;
        m_services.progress.show();
    }
    // Events run last, so a repaint finds the new row and text, and a cancel made meanwhile is
    // seen by the next step.
    m_services.processEvents();
}

void RenderProgress::close()
{
    // The destructor calls this again after an explicit close; the flag keeps the run from being
    // ended twice.
    if (!m_open)
        return;
    m_open = false;
    if (m_pending) {
        switch (m_pendingText) {
        case PendingText::Given:
            show(m_row, m_text);
            break;
        case PendingText::Made:
            // The text is made only now, so whatever its maker captured must live until the close.
            show(m_row, m_textOf());
            break;
        case PendingText::Label:
            show(m_row, labelOf(m_row));
            break;
        }
    }
    m_services.progress.hide();
    if (m_ownRun)
        m_services.progress.end();
}

QString renderErrorText()
{
    return QStringLiteral("Ein unbekannter Fehler ist während der Erstellung der Anzeige aufgetreten.");
}

QString countedCaption(const QString& viewText, int count, const QDateTime* updated)
{
    QString caption = viewText + QStringLiteral(" [") + QString::number(count) + QStringLiteral("]");
    if (updated)
        caption += QStringLiteral(" Letzte Aktualisierung [") + Regional::dateText(*updated) + QStringLiteral("]");
    return caption;
}

ListWindow* endEmptyRead(RenderServices& services, const QString& formName, const QString& emptyText)
{
    if (ListWindow* following = services.windows.find(formName); following && following->isFollowing()) {
        following->list().setSource(nullptr);
        return following;
    }
    services.windows.unload(formName);
    services.prompter.tell(emptyText, programTitle(), Icon::Information);
    return nullptr;
}

void showCountedView(ListWindow& window, int count, const QDateTime& updated)
{
    // The caption must still be the bare view text here, since the count is appended to it. The
    // message line then reads the finished caption back, so it has to be set second.
    window.setCaption(countedCaption(window.caption(), count, &updated));
    window.setLblMessage(window.caption() + QStringLiteral(" Doppelklicken Sie einen Eintrag um diesen zu bearbeiten."));
}

int sharedWidth(int gridWidthTwips, int visible)
{
    // A grid with one column has no visible ones, and this keeps the division from running with 0.
    if (visible <= 0)
        return 0;
    return int(Regional::roundHalfEven(double(gridWidthTwips) / double(visible), 0));
}

int gridColumnWidth(int gridWidthTwips, int columnCount)
{
    // Five columns leave four visible, so a grid of 10000 twips gives each 2500.
    return sharedWidth(gridWidthTwips, columnCount - 1);
}

} // namespace cafe::admin
