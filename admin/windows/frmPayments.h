#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmPayments;
}

namespace cafe::admin {

class ListWindow;
class PaymentsWindow;

// The payments window over its filled list window: "&Rechnung..." prints the selected payment's invoice;
// "&Abbrechen", Esc and the close box close it, as in every list. It owns its presenter.
class frmPayments final : public QDialog {
    Q_OBJECT
public:
    frmPayments(PaymentsWindow& presenter, ListWindow& window, QWidget* parent = nullptr);
    ~frmPayments() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::frmPayments> m_ui;
    PaymentsWindow& m_presenter;
};

} // namespace cafe::admin
