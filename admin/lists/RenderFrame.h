#pragma once

#include "common/Clock.h"
#include "common/Prompter.h"

#include <QString>

#include <functional>

namespace cafe::admin {

class ListWindows;
class ProgressWindow;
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

inline QString programTitle() { return QStringLiteral("Zorvane"); }
QString renderErrorText();
// The caption rule: view text, the count and, when asked, the time of the update.
QString countedCaption(const QString& viewText, int count, const QDateTime* updated);

// Grid layout: column 0 hidden, each other column the grid's width over N - 1, rounded half to even.
int gridColumnWidth(int gridWidthTwips, int columnCount);

} // namespace cafe::admin
