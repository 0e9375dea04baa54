/*
 * Gives the counter-order window's two lists their German column titles and widths on
 * construction; the rows come from the code that opens it.
 */
#include "admin/lists/OrdersOnDesk.h"

namespace cafe::admin {

OrdersOnDesk::OrdersOnDesk(QObject* parent) : QObject(parent)
{
    m_goods.setColumns({{QStringLiteral("ID"), 700}, {QStringLiteral("Ware"), 2600}, {QStringLiteral("Einzelpreis"), 1400}});
    m_lines.setColumns({{QStringLiteral("ID"), 700}, {QStringLiteral("Ware"), 2200}, {QStringLiteral("Preis"), 1100},
        {QStringLiteral("Menge"), 800}, {QStringLiteral("Gesamtpreis"), 1300}});
}

} // namespace cafe::admin
