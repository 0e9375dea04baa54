#pragma once

#include "client/windows/OrderPresenter.h"
#include "client/windows/PasswordPresenter.h"
#include "common/Prompter.h"
#include "platform/ResultTable.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QGroupBox;
class QTableWidget;
class QTreeView;

namespace Ui {
class OrderWindow;
}

namespace cafe::client {

class PrefixListModel;

// frmUser: the customer's small window in the top-right corner.
class UserWindow : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> changePassword;
        std::function<void()> order;
        std::function<void()> phone; // empty until the telephone is built
        std::function<void(const QString& number, const QString& line)> testCall;
    };
    UserWindow(UserPresenter& presenter, ClientSession& session, ClientScreens& screens, Prompter& prompter,
        Actions actions, QWidget* parent = nullptr);

    void initializeCmdPhoneCall();
    // The loading steps: place, price, labels.
    void load();
    void renderUserTexts();
    void setLabels(const UserLabels& labels);
    void setRemainingTime(const QString& text);
    void setAmountRemaining(const QString& text);
    void setFrameCaption(const QString& text);
    void setLogoHighlighted(bool highlighted);
    QMenu* debugMenu() const { return m_debug; }
    // The program or the desktop session ends: a close is accepted from now on.
    void allowClose() { m_closeAllowed = true; }
    // In the screen's top right corner, its frame on the screen.
    void placeInCorner();
    // Hidden, its native window given up: the next showing makes a new one, which carries nothing another program
    // put on the last (its names, its opacity, properties of its own) into the next customer's session.
    void dropNativeWindow();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    UserPresenter& m_presenter;
    ClientSession& m_session;
    ClientScreens& m_screens;
    Prompter& m_prompter;
    Actions m_actions;
    QLabel* m_time;
    QLabel* m_amount;
    QLabel* m_rate;
    QLabel* m_logo;
    QGroupBox* m_frame;
    QPushButton* m_phone;
    QMenu* m_debug;
    bool m_closeAllowed = false;
    bool m_frameUnknown = true;
};

// frmChangePassword.
class PasswordWindow : public QWidget {
    Q_OBJECT
public:
    PasswordWindow(ClientSession& session, ClientScreens& screens, QWidget* parent = nullptr);
    PasswordPresenter& presenter() { return m_presenter; }
    void renderChangePasswordTexts();

private:
    ClientSession& m_session;
    PasswordPresenter m_presenter;
};

// frmOrders.
class OrderWindow : public QWidget {
    Q_OBJECT
public:
    OrderWindow(ClientSession& session, ClientScreens& screens, QWidget* parent = nullptr);
    ~OrderWindow() override;
    OrderPresenter& presenter() { return m_presenter; }
    // Stock items, the grid's headers, then the translated texts.
    void load();
    void renderOrderWindow(const QStringList& records);
    void renderOrderTexts();
    void selectRow();

private:
    void fillGrid();
    void quickFind(const QString& text);

    std::unique_ptr<Ui::OrderWindow> m_ui;
    ClientSession& m_session;
    OrderPresenter m_presenter;
    QListWidget* m_items;
    QLineEdit* m_find;
    QLineEdit* m_quantity;
    QTableWidget* m_grid;
    QStringList m_headers;
};

// frmPhoneInfo: the price list of telephone prefixes.
class PhoneInfoWindow : public QWidget {
    Q_OBJECT
public:
    explicit PhoneInfoWindow(QWidget* parent = nullptr);
    // One model reset, the rows' texts made as they come on screen: a list of 100,000 prefixes made as items held
    // the window half a second.
    void renderPrefixList(const ResultTable& prefixes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void shareColumnWidths();

    PrefixListModel* m_prefixes;
    QTreeView* m_list;
};

} // namespace cafe::client
