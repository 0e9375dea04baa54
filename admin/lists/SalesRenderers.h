#pragma once

#include "admin/core/Renderers.h"
#include "admin/lists/RenderFrame.h"
#include "admin/lists/SalesWindows.h"

namespace cafe::admin {

// The program's renderers with the sales lists and dialogs built: orders, payments, stock and tariffs come from
// here, everything else from the renderers it is laid over.
class SalesRenderers final : public Renderers {
public:
    SalesRenderers(Renderers& others, RenderServices services, SalesWindows& screen)
        : m_others(others), m_services(std::move(services)), m_screen(screen)
    {
    }

    void renderOrders(ResultTable& orders) override;
    void renderPayments(const QStringList& payments) override;
    void renderStockItems(const QStringList& items) override;
    void renderPaymentForms(const QStringList& forms) override;
    void renderOrderDetail(const QStringList& lines, const QString& userName,
                           const QString& computerName) override;
    void renderProgressiveRate(const QStringList& entries) override;
    // Shows frmSpecialOffer modal unless the fill failed.
    FillOutcome fillSpecialOffer(const QStringList& offers) override;
    // Shows frmClientConfig modal.
    FillOutcome fillClientConfig(const QString& config) override;

    // Returns when the counter-order window is closed.
    void renderOrdersOnDesk(const QStringList& stockItems);

    void renderAccounts(ResultTable& accounts) override { m_others.renderAccounts(accounts); }
    void renderUsers(ResultTable& users) override { m_others.renderUsers(users); }
    void renderGeneralLog(ResultTable& log, const QString& view) override { m_others.renderGeneralLog(log, view); }
    void renderEmployees(const QStringList& employees) override { m_others.renderEmployees(employees); }
    void renderEmployeeLog(const QStringList& entries) override { m_others.renderEmployeeLog(entries); }
    void renderComputers(const QStringList& computers) override { m_others.renderComputers(computers); }
    void renderApplications(const QStringList& applications) override { m_others.renderApplications(applications); }
    void renderPhoneNumbers(const QStringList& prefixes) override { m_others.renderPhoneNumbers(prefixes); }
    void renderScreenSaverSites(const QStringList& sites) override { m_others.renderScreenSaverSites(sites); }
    FillOutcome fillReportingPackages(const QStringList& packages) override
    {
        return m_others.fillReportingPackages(packages);
    }
    FillOutcome fillAppConfig() override { return m_others.fillAppConfig(); }

private:
    // The dialog by name, or Empty when the program has none yet.
    template <class Fill>
    FillOutcome withDialog(const QString& formName, Fill&& fill);

    Renderers& m_others;
    RenderServices m_services;
    SalesWindows& m_screen;
};

} // namespace cafe::admin
