#pragma once

#include "admin/core/FieldForm.h"
#include "admin/lists/DialogForm.h"
#include "admin/core/ListModel.h"
#include "admin/lists/RenderFrame.h"
#include "admin/lists/SalesWindows.h"
#include "platform/ResultTable.h"

#include <QStringList>

namespace cafe::admin {

// The renderers and fillers of orders, payments, stock and tariffs. A value that does not convert leaves its own
// cell empty. Fillers report whether they filled the dialog.

// Orders (frmOrders): every order view alike; the recordset stays the caller's.
void renderOrders(const ResultTable& orders, RenderServices& services);
Cell ordersCell(const ResultTable& orders, int row, int column);
// Width of a visible orders column: the list's width shared by the columns but the two IDs, unrounded.
double ordersColumnWidth(double listWidthTwips, int columnCount);

// Order details (frmOrderDetail): the lines of one order, caption from the two names; the command shows it.
void renderOrderDetail(const QStringList& lines, const QString& userName, const QString& computerName,
                       RenderServices& services);
Cell orderDetailCell(const QString& line, int column);

// Counter order (frmOrdersOnDesk): the goods to choose from; returns when the window is closed.
void renderOrdersOnDesk(const QStringList& stockItems, RenderServices& services, SalesWindows& screen);

// Payment forms (frmPaymentForms), the payment form dialog (frmNewPaymentForm) and the payment dialog
// (frmPaymentMode).
void renderPaymentForms(const QStringList& forms, RenderServices& services);
FillOutcome fillPaymentForm(const QStringList& forms, FieldForm& dialog, RenderServices& services);
FillOutcome fillPaymentMode(const QStringList& forms, double amount, DialogForm& dialog, RenderServices& services);

// Payments (frmPayments), shown modal: returns when the window is closed.
void renderPayments(const QStringList& payments, RenderServices& services, SalesWindows& screen);
Cell paymentsCell(const QString& payment, int column);

// Stock (frmStockItems) and the stock item dialog (frmNewStock).
void renderStockItems(const QStringList& items, RenderServices& services);
Cell stockCell(const QString& item, int column);
FillOutcome fillStockItem(const QStringList& items, FieldForm& dialog, RenderServices& services);

// Special offers (frmSpecialOffer); the caller shows the dialog unless the fill failed.
FillOutcome fillSpecialOffer(const QStringList& offers, FieldForm& dialog, RenderServices& services);
// The eight day groups' prefixes, every day first.
QStringList specialOfferGroups();

// Progressive rate (frmProgressiveRate), shown modal: returns when the window is closed.
void renderProgressiveRate(const QStringList& entries, RenderServices& services, SalesWindows& screen);
Cell progressiveRateCell(const QString& entry, int column);

// Client configuration (frmClientConfig); the caller shows the dialog in any case.
FillOutcome fillClientConfig(const QString& config, FieldForm& dialog);

} // namespace cafe::admin
