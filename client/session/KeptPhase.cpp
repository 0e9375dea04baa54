#include "client/session/KeptPhase.h"

namespace cafe::client {

QString KeptPhase::nameOf(Close close)
{
    return close == Close::Idle ? QStringLiteral("Idle") : QStringLiteral("Closing");
}

QString KeptPhase::nameOf(Word word)
{
    switch (word) {
    case Word::Unsent:
        return QStringLiteral("Unsent");
    case Word::Sending:
        return QStringLiteral("Sending");
    case Word::Said:
        return QStringLiteral("Said");
    case Word::Unsaid:
        return QStringLiteral("Unsaid");
    }
    return {};
}

std::optional<bool> KeptPhase::outOfOrder() const
{
    if (m_word == Word::Unsent)
        return std::nullopt;
    return m_value;
}

KeptPhase::CloseStep KeptPhase::closeAsked(bool mayClose, bool somethingLeft)
{
    // The close ends every open session of this computer: never the one that runs, nor one whose log-out is still
    // on its way with the money it books.
    if (!mayClose || !somethingLeft)
        return CloseStep::AnswerNow;
    if (m_close == Close::Closing)
        return CloseStep::Wait;
    m_close = Close::Closing;
    return CloseStep::Start;
}

void KeptPhase::closeAnswered()
{
    if (m_close != Close::Closing) {
        m_faults.raise(nameOf(m_close), "close's answer without a close");
        return;
    }
    m_close = Close::Idle;
}

bool KeptPhase::tell(bool outOfOrder, const std::function<bool()>& toldBefore)
{
    // The word is on its way or landed already.
    if ((m_word == Word::Sending || m_word == Word::Said) && m_value == outOfOrder)
        return false;
    // A word the counter never held needs no taking back; one not said for the next flush is passed over.
    if (!outOfOrder && !toldBefore()) {
        if (m_word == Word::Unsaid)
            m_word = Word::Unsent;
        return false;
    }
    m_word = Word::Sending;
    m_value = outOfOrder;
    return true;
}

KeptPhase::Answer KeptPhase::answered(bool outOfOrder, bool landed)
{
    // A later word is on its way (or the word was passed over).
    if ((m_word != Word::Sending && m_word != Word::Said) || m_value != outOfOrder)
        return Answer::Late;
    if (!landed) {
        m_word = Word::Unsaid;
        return Answer::Retry;
    }
    m_word = Word::Said;
    return outOfOrder ? Answer::Landed : Answer::TakeNoteBack;
}

std::optional<bool> KeptPhase::unsaid() const
{
    if (m_word != Word::Unsaid)
        return std::nullopt;
    return m_value;
}

void KeptPhase::noteWritten(bool outOfOrder, bool taken)
{
    if (taken)
        m_noteUnsaved.reset();
    else
        m_noteUnsaved = outOfOrder;
}

} // namespace cafe::client
