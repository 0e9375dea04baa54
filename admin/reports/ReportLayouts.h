#pragma once

#include "admin/reports/ReportQueries.h"
#include "platform/report/ReportDocument.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace cafe::admin::reports {

// What a report's layout draws on: its name, its limits and filters where it has them, and the rows of its
// queries by query name (QRY_RPT_OrderInvoice for either invoice of an order).
struct ReportInput {
    QString report;
    std::optional<Period> period;
    std::optional<CallFilters> filters;
    QHash<QString, ResultTable> rows;

    // The rows of a query; an empty table when the report did not read it.
    ResultTable table(const QString& query) const { return rows.value(query); }
};

using Layout = std::function<report::ReportDocument(const ReportInput&)>;
// Layouts by report name.
using LayoutCatalogue = QHash<QString, Layout>;

// The layouts of the counter's 20 reports: regional money and dates, the period under the title, the person or
// computer from the first row, totals (0 on an empty report).
const LayoutCatalogue& standardLayouts();

} // namespace cafe::admin::reports
