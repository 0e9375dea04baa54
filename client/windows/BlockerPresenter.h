#pragma once

#include "client/session/SessionState.h"
#include "common/Clock.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

namespace cafe::client {

// The screen blocker's logic: the advertising pages one after the other, held while the mouse moves
// diagonally, and the moving logo. The page index lives in the session state, so it goes on across sessions.
class BlockerPresenter : public QObject {
    Q_OBJECT
public:
    // One logo step in pixels (400 twips at 96 dpi).
    static constexpr int logoStep = 27;

    BlockerPresenter(SessionState& state, Clock& clock, std::function<QPoint()> cursor, QObject* parent = nullptr);
    ~BlockerPresenter() override;

    // Loading starts all four timers afresh and turns the logo towards the bottom right.
    void load();
    void unload();
    // Pages: switching, activity and inactivity run; logo: they stand still. The logo moves in both.
    void setPagesMode(bool pages);
    bool pagesMode() const { return m_pages; }

    void showNextPage();
    void sampleActivity();
    void inactivityElapsed();
    // One step of the logo inside the area; the new place. It bounces off `keepClear` (the login window) as off the
    // edges; a null place: it fits nowhere beside it.
    QRect moveLogo(const QRect& logo, const QSize& area, const QRect& keepClear = {});
    // Where the logo starts: the area's centre, or else the middle of the roomiest band beside `keepClear` that holds
    // it; null when none does.
    static QRect logoPlace(const QSize& logo, const QSize& area, const QRect& keepClear);

    bool switching() const;
    bool activityWatched() const;

Q_SIGNALS:
    void openPage(const QString& address);
    void logoStepDue();

private:
    SessionState& m_state;
    Clock& m_clock;
    std::function<QPoint()> m_cursor;
    std::unique_ptr<Timer> m_switch;
    std::unique_ptr<Timer> m_activity;
    std::unique_ptr<Timer> m_inactivity;
    std::unique_ptr<Timer> m_logo;
    QPoint m_previous;
    int m_dx = 1;
    int m_dy = 1;
    bool m_pages = false;
};

} // namespace cafe::client
