#include "admin/lists/RenderFrame.h"

#include "admin/core/ProgressWindow.h"
#include "common/Regional.h"

namespace cafe::admin {

RenderProgress::RenderProgress(RenderServices& services, int count)
    : m_services(services), m_ownRun(services.progress.begin()), m_pace(services.refreshEvery, services.elapsedMs)
{
    ProgressWindow& progress = m_services.progress;
    progress.setMinimum(1);
    progress.setMaximum(count + 1);
    progress.setCancel(false);
    progress.show();
}

bool RenderProgress::showsNow(int row)
{
    if (m_pace.due())
        return true;
    m_pending = true;
    m_row = row;
    return false;
}

bool RenderProgress::step(int row, const QString& text)
{
    if (m_services.progress.getCancel())
        return false;
    if (!showsNow(row)) {
        m_text = text;
        m_textOf = nullptr;
        return true;
    }
    show(row, text);
    m_services.processEvents();
    return true;
}

bool RenderProgress::step(int row, const std::function<QString()>& text)
{
    if (m_services.progress.getCancel())
        return false;
    if (!showsNow(row)) {
        m_textOf = text;
        return true;
    }
    show(row, text());
    m_services.processEvents();
    return true;
}

bool RenderProgress::step(int row)
{
    if (m_services.progress.getCancel())
        return false;
    if (!showsNow(row)) {
        m_textOf = nullptr;
        return true;
    }
    show(row, m_label ? m_label(row) : QString());
    m_services.processEvents();
    return true;
}

void RenderProgress::show(int row, const QString& text)
{
    m_pending = false;
    m_services.progress.setValue(row);
    m_services.progress.setLblRender(text);
}

void RenderProgress::close()
{
    if (!m_open)
        return;
    m_open = false;
    if (m_pending)
        show(m_row, m_textOf ? m_textOf() : m_label ? m_label(m_row) : m_text);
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

int sharedWidth(int gridWidthTwips, int visible)
{
    if (visible <= 0)
        return 0;
    return int(Regional::roundHalfEven(double(gridWidthTwips) / double(visible), 0));
}

int gridColumnWidth(int gridWidthTwips, int columnCount)
{
    return sharedWidth(gridWidthTwips, columnCount - 1);
}

} // namespace cafe::admin
