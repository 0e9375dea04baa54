#include "admin/lists/RenderFrame.h"

#include "common/Regional.h"

namespace cafe::admin {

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

int gridColumnWidth(int gridWidthTwips, int columnCount)
{
    if (columnCount <= 1)
        return 0;
    return int(Regional::roundHalfEven(double(gridWidthTwips) / double(columnCount - 1), 0));
}

} // namespace cafe::admin
