/*
 * Passes each sales render or fill to the free function of the same name, adding the services and,
 * where that function takes it, the screen. The two fills first look their dialog up by name
 * through withDialog, then write its fields and show it modal.
 */
#include "admin/lists/SalesRenderers.h"

#include "admin/lists/SalesLists.h"

namespace cafe::admin {

template <class Fill>
FillOutcome SalesRenderers::withDialog(const QString& formName, Fill&& fill)
{
    // Without the dialog the fill is not called, so nothing is written or shown and the answer is
    // Empty.
    FieldForm* dialog = m_screen.dialog(formName);
    if (!dialog)
        return FillOutcome::Empty;
    return fill(*dialog);
}

void SalesRenderers::renderOrders(ResultTable& orders)
{
    // The namespace has to be spelled out: the bare name would find this member first.
    cafe::admin::renderOrders(orders, m_services);
}

void SalesRenderers::renderPayments(const QStringList& payments)
{
    cafe::admin::renderPayments(payments, m_services, m_screen);
}

void SalesRenderers::renderStockItems(const QStringList& items)
{
    cafe::admin::renderStockItems(items, m_services);
}

void SalesRenderers::renderPaymentForms(const QStringList& forms)
{
    cafe::admin::renderPaymentForms(forms, m_services);
}

void SalesRenderers::renderOrderDetail(const QStringList& lines, const QString& userName,
    const QString& computerName)
{
    cafe::admin::renderOrderDetail(lines, userName, computerName, m_services);
}

void SalesRenderers::renderProgressiveRate(const QStringList& entries)
{
    cafe::admin::renderProgressiveRate(entries, m_services, m_screen);
}

FillOutcome SalesRenderers::fillSpecialOffer(const QStringList& offers)
{
    const QString form = QStringLiteral("frmSpecialOffer");
    return withDialog(form, [&](FieldForm& dialog) {
        const FillOutcome outcome = cafe::admin::fillSpecialOffer(offers, dialog, m_services);
        // An Empty outcome still opens the dialog; only Failed keeps it closed.
        if (outcome != FillOutcome::Failed)
            m_screen.showDialogModal(form);
        return outcome;
    });
}

FillOutcome SalesRenderers::fillClientConfig(const QString& config)
{
    const QString form = QStringLiteral("frmClientConfig");
    return withDialog(form, [&](FieldForm& dialog) {
        const FillOutcome outcome = cafe::admin::fillClientConfig(config, dialog);
        // The outcome is settled before the dialog opens, so nothing done in the dialog changes
        // what is returned.
        m_screen.showDialogModal(form);
        return outcome;
    });
}

void SalesRenderers::renderOrdersOnDesk(const QStringList& stockItems)
{
    cafe::admin::renderOrdersOnDesk(stockItems, m_services, m_screen);
}

} // namespace cafe::admin
