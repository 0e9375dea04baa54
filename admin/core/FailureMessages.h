#pragma once

#include "common/Prompter.h"

#include <QSet>
#include <QString>

namespace cafe::admin {

// The staff's messages of failed database calls, one per cause at a time. A message box turns the event loop, so a
// poll may fail again on the same cause meanwhile: it is told once, not stacked over the first box. Once that box is
// closed, the cause is told again.
class FailureMessages {
public:
    explicit FailureMessages(Prompter& prompter) : m_prompter(prompter) {}
    FailureMessages(const FailureMessages&) = delete;
    FailureMessages& operator=(const FailureMessages&) = delete;

    Prompter& prompter() const { return m_prompter; }
    // Tells `shown` unless a message of the same cause is open; an empty cause is the text's own.
    void tell(const QString& shown, const QString& title, const QString& cause = {});

private:
    Prompter& m_prompter;
    QSet<QString> m_open;
};

} // namespace cafe::admin
