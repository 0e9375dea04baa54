#pragma once

#include "admin/core/ProgressPace.h"
#include "admin/core/ProgressWindow.h"
#include "common/Clock.h"
#include "common/Prompter.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace cafe::admin {

class ListWindow;
class ListWindows;
class StatusPanel;

// What every renderer writes to besides its own window.
struct RenderServices {
    Prompter& prompter;
    Clock& clock;
    ProgressWindow& progress;
    StatusPanel& status;
    ListWindows& windows;
    // Lets the user interface handle pending events (repaint, the progress window's cancel button).
    std::function<void()> processEvents;
    // The progress window shows a step and lets events run at most this often: a text and a repaint per row
    // would cost many times the render itself.
    std::chrono::milliseconds refreshEvery{50};
    // The steady count of milliseconds the pace is measured on; tests give their manual clock's.
    std::function<qint64()> elapsedMs = steadyMilliseconds;
    // The cafe's current rate per minute, for the time a DYNAMIC account's balance buys; nothing when it cannot
    // be read. Unset: each account's own rate.
    std::function<std::optional<double>()> cafeRate{};
};

// When a progress step runs: after the row where the counter has reached the threshold, then from 0 again.
class ProgressCounter {
public:
    ProgressCounter(int start, int threshold) : m_counter(start), m_threshold(threshold) {}
    bool stepDue()
    {
        if (m_counter == m_threshold)
            return true;
        ++m_counter;
        return false;
    }
    void reset() { m_counter = 0; }

private:
    int m_counter;
    int m_threshold;
};

// One run of the progress window over a render of `count` rows: the bar from 1 to count + 1, the cancel flag
// cleared. Closing hides the window and ends the run if this render began it; leaving the scope closes it too.
class RenderProgress {
public:
    // When the window shows: at once, or at the first step shown once the refresh interval has passed since the
    // start, so that a quicker render shows none. The latter only for a list shown modal after its render: an
    // open list window takes the focus, and with it a current row, when no progress window came and went first.
    enum class Shows { AtOnce, WhenSlow };

    RenderProgress(RenderServices& services, int count, Shows shows = Shows::AtOnce);
    ~RenderProgress() { close(); }
    RenderProgress(const RenderProgress&) = delete;
    RenderProgress& operator=(const RenderProgress&) = delete;

    // False when the user has cancelled. Otherwise the row and text become the window's, followed by pending
    // events, at the first step and then once the refresh interval has passed; closing sets the last without
    // letting events run.
    bool step(int row, const QString& text)
    {
        return stepAs(row, PendingText::Given, [&] { m_text = text; }, [&] { return text; });
    }
    // As above, the text made only when it is shown: a list of many rows shows few of them.
    bool step(int row, const std::function<QString()>& text)
    {
        return stepAs(row, PendingText::Made, [&] { m_textOf = text; }, text);
    }
    // As above, the text made by the maker given to labelRows: nothing is made or kept for a row not shown.
    bool step(int row)
    {
        return stepAs(row, PendingText::Label, [] {}, [&] { return labelOf(row); });
    }
    void labelRows(std::function<QString(int row)> label) { m_label = std::move(label); }
    void close();

private:
    enum class PendingText { Given, Made, Label };

    // False when the user has cancelled; else true, with the row kept and m_pending set when it does not show now.
    bool pass(int row)
    {
        if (m_services.progress.getCancel())
            return false;
        m_pending = !m_pace.due();
        m_row = row;
        return true;
    }
    // A step whose text, when it stays pending, is kept by `keep` (made later as `kind` says), else made by `make`.
    template <typename Keep, typename Make>
    bool stepAs(int row, PendingText kind, const Keep& keep, const Make& make)
    {
        if (!pass(row))
            return false;
        if (m_pending) {
            keep();
            m_pendingText = kind;
        } else {
            showAndLetEventsRun(row, make());
        }
        return true;
    }
    QString labelOf(int row) const { return m_label ? m_label(row) : QString(); }
    void show(int row, const QString& text);
    void showAndLetEventsRun(int row, const QString& text);

    RenderServices& m_services;
    bool m_ownRun;
    bool m_open = true;
    bool m_windowShown = false;
    qint64 m_startedAt = 0;
    bool m_pending = false;
    int m_row = 0;
    PendingText m_pendingText = PendingText::Label;
    QString m_text;
    std::function<QString()> m_textOf; // the pending text when it is made on showing
    std::function<QString(int row)> m_label;
    ProgressPace m_pace;
};

inline QString programTitle() { return QStringLiteral("Zorvane"); }
QString renderErrorText();
// The caption rule: view text, the count and, when asked, the time of the update.
QString countedCaption(const QString& viewText, int count, const QDateTime* updated);

// A read that found nothing. A list read again in place (ListWindow::isFollowing) stays where it is, emptied, and
// tells nothing over the window the cashier works in: it is returned for its caption. Otherwise the window is
// closed before `emptyText` is told, as a list that still showed its rows under the message would contradict it,
// and null is returned.
ListWindow* endEmptyRead(RenderServices& services, const QString& formName, const QString& emptyText);
// A view of people's records after its read: the caption counted with the time of the update, and the message line
// that repeats it with the hint to edit a row.
void showCountedView(ListWindow& window, int count, const QDateTime& updated);

// The width of each of `visible` columns sharing the grid's width, rounded half to even.
int sharedWidth(int gridWidthTwips, int visible);
// Grid layout: column 0 hidden, each other column the grid's width over N - 1, rounded half to even.
int gridColumnWidth(int gridWidthTwips, int columnCount);

} // namespace cafe::admin
