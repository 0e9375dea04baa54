#pragma once

#include "client/session/ClientSession.h"
#include "client/windows/BlockerPresenter.h"
#include "client/windows/PageView.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;

namespace cafe::client {

// frmScreenBlocker: covers the screen with the advertising pages or the moving logo.
class ScreenBlockerWindow : public QWidget {
    Q_OBJECT
public:
    ScreenBlockerWindow(SessionState& state, Clock& clock, const PageViewFactory& pages, QWidget* parent = nullptr);
    ~ScreenBlockerWindow() override;

    BlockerPresenter& presenter() { return m_presenter; }
    void setPagesMode(bool pages);
    // Centres the logo, as the activation does, clear of the window kept clear.
    void centreLogo();
    // The logo keeps clear of this window (the login window) wherever it stands; nullptr: of none.
    void keepClearOf(QWidget* window);
    // That window's place in this one's coordinates, with a margin; null while it is not shown.
    QRect keptClear() const;
    QLabel* logo() const { return m_logo; }
    // A line across the top for whoever stands at the lock; empty hides it.
    void setMessage(const QString& text);
    PageView* pageView();

Q_SIGNALS:
    // The window became the active one: the window manager raised it over the login window, on a click.
    void activated();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    // Nothing closes the lock screen but the login: a close request of the window manager is refused.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BlockerPresenter m_presenter;
    PageViewFactory m_pages;
    std::unique_ptr<PageView> m_page;
    void placeLogo(const QRect& place);
    // Where the logo may go.
    QRect logoArea() const;

    QLabel* m_logo;
    QLabel* m_message;
    QPointer<QWidget> m_keptClear;
};

// frmDisplay: one page over the whole screen with a Close button below it.
class DisplayWindow : public QWidget {
    Q_OBJECT
public:
    DisplayWindow(ClientSession& session, const PageViewFactory& pages, QWidget* parent = nullptr);
    ~DisplayWindow() override;

    void renderDisplayTexts();
    // Opens the address; `closed` runs when the Close button closes the window.
    void openPage(const QString& address, std::function<void()> closed);
    void pressClose();

Q_SIGNALS:
    void closedByButton();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ClientSession& m_session;
    std::unique_ptr<PageView> m_page;
    QPushButton* m_close;
    std::vector<std::function<void()>> m_closed;
};

} // namespace cafe::client
