#pragma once

#include "client/session/ClientSeams.h"

#include <QList>

#include <functional>

namespace cafe::client::test {

// The client's windows as the print control meets them: every message is kept open with its own answer until
// the test answers it, as the message dialogs of several held jobs stay open side by side.
class QuestionScreens final : public ClientScreens {
public:
    struct Question {
        MessageRequest request;
        std::function<void(DialogAnswer)> answered;
        bool open = true;
    };
    QList<Question> questions;

    int openQuestions() const
    {
        int n = 0;
        for (const auto& q : questions)
            n += q.open ? 1 : 0;
        return n;
    }
    void answer(int index, DialogAnswer answer)
    {
        Question& q = questions[index];
        q.open = false;
        auto done = std::move(q.answered);
        done(answer);
    }
    // The dialog's count-down: it presses the button the request named.
    void countDown(int index)
    {
        answer(index, questions[index].request.defaultButton == QLatin1String("CmdOK") ? DialogAnswer::Ok
                                                                                        : DialogAnswer::Cancel);
    }

    void showMessage(const MessageRequest& request, std::function<void(DialogAnswer)> answered) override
    {
        questions.append(Question{request, std::move(answered)});
    }

    void setScreenBlockerMode(bool) override {}
    void showScreenBlocker() override {}
    void hideScreenBlocker() override {}
    void setLockMessage(const QString&) override {}
    void showLoginWindow() override {}
    void hideLoginWindow() override {}
    void clearLoginPassword() override {}
    void showUserWindow() override {}
    void hideUserWindow() override {}
    void setUserFrameCaption(const QString&) override {}
    void setUserCaption(const QString&) override {}
    bool isUserWindowMinimized() override { return false; }
    void setUserLabels(const UserLabels&) override {}
    void setRemainingTimeLabel(const QString&) override {}
    void setLogoHighlighted(bool) override {}
    void hidePhoneWindow() override {}
    void hidePrefixList() override {}
    void showPrefixList(const ResultTable&) override {}
    void showPage(const QString&, bool, std::function<void()> closed) override { closed(); }
    void showError(const ErrorRequest&, std::function<void()> closed) override { closed(); }
    void setTopMost(ClientWindow, bool) override {}
    void setPointerBusy(bool) override {}
};

} // namespace cafe::client::test
