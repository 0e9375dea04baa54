#pragma once

#include "client/phone/PhoneSeams.h"

#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;

namespace cafe::client {

struct PhoneHost;

// frmCallInfo: one running call of the external telephony program with its number and price, time and cost.
// Only the call's end closes it.
class CallInfoWindow final : public QWidget, public CallInfoView {
    Q_OBJECT
public:
    explicit CallInfoWindow(PhoneHost& host, QWidget* parent = nullptr);
    ~CallInfoWindow() override;

    // The factory of the external calls: a new window, shown beside the ones already open.
    static std::unique_ptr<CallInfoView> open(PhoneHost& host);

    void setNumberInfo(const QString& text) override;
    void setCallTime(const QString& text) override;
    void setCallCost(const QString& text) override;
    void closeWindow() override;

    // Activate: the language's title, then the version caption over it.
    void activate();
    // picPriceInfo: the price list under the hourglass.
    void showPriceInfo();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    PhoneHost& m_host;
    QLabel* m_number;
    QLabel* m_time;
    QLabel* m_cost;
    QToolButton* m_priceInfo;
    bool m_closing = false;
};

} // namespace cafe::client
