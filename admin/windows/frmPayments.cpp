#include "admin/windows/frmPayments.h"

#include "admin/core/ListWindow.h"
#include "admin/sales/PaymentsWindow.h"
#include "admin/windows/SalesScreen.h"
#include "admin/windows/frmListWindow.h"
#include "ui_frmPayments.h"

#include <QTableView>
#include <QVBoxLayout>

namespace cafe::admin {

frmPayments::frmPayments(PaymentsWindow& presenter, ListWindow& window, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmPayments>()), m_presenter(presenter)
{
    m_ui->setupUi(this);
    presenter.setParent(this);
    auto* list = new frmListWindow(window, m_ui->GridHolder);
    auto* layout = new QVBoxLayout(m_ui->GridHolder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    list->list()->setObjectName(QStringLiteral("Grid"));
    // The grid, made after the buttons, comes first as it stands first, and takes the keys when the window opens:
    // the arrows choose the payment whose invoice the buttons print.
    setTabOrder(list->list(), m_ui->cmdPrintInvoice);
    setTabOrder(m_ui->cmdPrintInvoice, m_ui->cmdClose);
    list->list()->setFocus();

    setWindowTitle(window.caption().isEmpty() ? SalesScreen::designCaption(window.formName()) : window.caption());
    connect(&window, &ListWindow::captionChanged, this, &QWidget::setWindowTitle);
    connect(&window, &QObject::destroyed, this, &QDialog::reject);

    connect(m_ui->cmdPrintInvoice, &QPushButton::clicked, this, [this] { m_presenter.cmdPrintInvoice_Click(); });
    connect(m_ui->cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

frmPayments::~frmPayments() = default;

void frmPayments::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_presenter.Form_Activate();
}

} // namespace cafe::admin
