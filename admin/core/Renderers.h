/*
 * Declares the interface through which results that were read reach their display, so that the
 * reading code needs no knowledge of the windows behind it. Results come as a table, as a list of
 * strings or as one config text. The render calls return nothing, while the fill calls hand a
 * FillOutcome back to the caller.
 */
#pragma once

#include "admin/core/FieldForm.h"
#include "platform/ResultTable.h"

#include <QString>
#include <QStringList>

namespace cafe::admin {

// Every renderer and filler that a read command hands its result to. The recordset arguments are the caller's
// and are emptied by the renderers that close them.
class Renderers {
public:
    virtual ~Renderers() = default;

    // The table is passed by non-const reference, so a caller that needs its rows afterwards must
    // copy them first.
    virtual void renderAccounts(ResultTable& accounts) = 0;
    virtual void renderUsers(ResultTable& users) = 0;
    virtual void renderGeneralLog(ResultTable& log, const QString& view) = 0;
    virtual void renderOrders(ResultTable& orders) = 0;
    virtual void renderPayments(const QStringList& payments) = 0;
    virtual void renderStockItems(const QStringList& items) = 0;
    virtual void renderPaymentForms(const QStringList& forms) = 0;
    virtual void renderEmployees(const QStringList& employees) = 0;
    virtual void renderEmployeeLog(const QStringList& entries) = 0;
    virtual void renderComputers(const QStringList& computers) = 0;
    virtual void renderApplications(const QStringList& applications) = 0;
    virtual void renderPhoneNumbers(const QStringList& prefixes) = 0;
    virtual void renderScreenSaverSites(const QStringList& sites) = 0;
    virtual void renderOrderDetail(const QStringList& lines, const QString& userName,
                                   const QString& computerName) = 0;
    virtual void renderProgressiveRate(const QStringList& entries) = 0;
    virtual FillOutcome fillSpecialOffer(const QStringList& offers) = 0;
    virtual FillOutcome fillClientConfig(const QString& config) = 0;
    virtual FillOutcome fillReportingPackages(const QStringList& packages) = 0;
    // Takes no data, so the implementation has to get the values itself.
    virtual FillOutcome fillAppConfig() = 0;
};

} // namespace cafe::admin
