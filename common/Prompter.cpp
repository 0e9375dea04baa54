/*
 * Derives a message box's answers from its button set; the default and the Esc answer are both
 * picked from that same list.
 */
#include "common/Prompter.h"

namespace cafe {

QList<Answer> Question::answers() const
{
    switch (buttons) {
    case Buttons::Ok:
        return {Answer::Ok};
    case Buttons::OkCancel:
        return {Answer::Ok, Answer::Cancel};
    case Buttons::AbortRetryIgnore:
        return {Answer::Abort, Answer::Retry, Answer::Ignore};
    case Buttons::YesNoCancel:
        return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::YesNo:
        return {Answer::Yes, Answer::No};
    case Buttons::RetryCancel:
        return {Answer::Retry, Answer::Cancel};
    }
    return {Answer::Ok};
}

Answer Question::defaultAnswer() const
{
    const QList<Answer> all = answers();
    // An index beyond the set falls back to the first answer: 2 with YesNo gives Yes.
    return all.value(defaultButton, all.first());
}

Answer Question::escapeAnswer() const
{
    const QList<Answer> all = answers();
    // The order matters: YesNoCancel gives Cancel, not No. A lone Ok has no refusing answer and
    // gives Ok.
    for (Answer refusing : {Answer::Cancel, Answer::No, Answer::Abort}) {
        if (all.contains(refusing))
            return refusing;
    }
    return all.first();
}

} // namespace cafe
