#pragma once

#include "admin/core/Renderers.h"
#include "admin/lists/RenderFrame.h"

#include <functional>

namespace cafe::admin {

// The renderers and fillers of the program. The accounts list is built; the other lists and dialogs get their
// renderers with their windows, and until then show nothing.
class ListRenderers final : public Renderers {
public:
    explicit ListRenderers(RenderServices services) : m_services(std::move(services)) {}

    void renderAccounts(ResultTable& accounts) override;
    void renderUsers(ResultTable& users) override;
    void renderGeneralLog(ResultTable& log, const QString& view) override;
    void renderOrders(ResultTable&) override {}
    void renderPayments(const QStringList&) override {}
    void renderStockItems(const QStringList&) override {}
    void renderPaymentForms(const QStringList&) override {}
    void renderEmployees(const QStringList& employees) override;
    void renderEmployeeLog(const QStringList& entries) override;
    void renderComputers(const QStringList& computers) override;
    void renderApplications(const QStringList& applications) override;
    void renderPhoneNumbers(const QStringList& prefixes) override;
    void renderScreenSaverSites(const QStringList& sites) override;
    void renderOrderDetail(const QStringList&, const QString&, const QString&) override {}
    void renderProgressiveRate(const QStringList&) override {}
    FillOutcome fillSpecialOffer(const QStringList&) override { return FillOutcome::Empty; }
    FillOutcome fillClientConfig(const QString&) override { return FillOutcome::Empty; }
    FillOutcome fillReportingPackages(const QStringList& packages) override;
    FillOutcome fillAppConfig() override { return appConfig ? appConfig() : FillOutcome::Empty; }
    std::function<FillOutcome()> appConfig; // set by the window that brings the settings dialog

    RenderServices& services() { return m_services; }

private:
    RenderServices m_services;
};

} // namespace cafe::admin
