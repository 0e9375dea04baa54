#include "admin/lists/RenderFrame.h"

#include "admin/core/ProgressWindow.h"
#include "common/Regional.h"

namespace cafe::admin {

RenderProgress::RenderProgress(RenderServices& services, int count)
    : m_services(services), m_ownRun(services.progress.begin())
{
    ProgressWindow& progress = m_services.progress;
    progress.setMinimum(1);
    progress.setMaximum(count + 1);
    progress.setCancel(false);
    progress.show();
}

bool RenderProgress::step(int row, const QString& text)
{
    ProgressWindow& progress = m_services.progress;
    if (progress.getCancel())
        return false;
    progress.setValue(row);
    progress.setLblRender(text);
    m_services.processEvents();
    return true;
}

void RenderProgress::close()
{
    if (!m_open)
        return;
    m_open = false;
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
