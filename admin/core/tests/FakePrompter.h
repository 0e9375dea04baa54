/*
 * Stands in for the user in tests without opening a window: message boxes and file dialogs are
 * answered from queues the test fills beforehand, and the questions asked are kept for later
 * checks. Text, folder and colour prompts come back with no value.
 */
#pragma once

#include "common/Prompter.h"

#include <QList>
#include <QStringList>

#include <deque>
#include <optional>

namespace cafe::admin::test {

// Records every question; message boxes get queued answers, else their default; file dialogs queued paths.
class FakePrompter final : public Prompter {
public:
    QList<Question> questions;
    std::deque<Answer> answers;
    // Open and save dialogs share this one queue, so paths must be queued in the order the dialogs
    // come. A queued nullopt gives the same result as an empty queue.
    std::deque<std::optional<QString>> files;

    Answer ask(const Question& question) override
    {
        questions << question;
        if (answers.empty())
            return question.defaultAnswer();
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> askOpenFile(const QString&, const QString&, const QString&) override { return nextFile(); }
    std::optional<QString> askSaveFile(const QString&, const QString&, const QString&) override { return nextFile(); }
    std::optional<QString> askFolder(const QString&, const QString&) override { return std::nullopt; }
    std::optional<quint32> askColor(const QString&, quint32) override { return std::nullopt; }

    QStringList texts() const
    {
        QStringList t;
        for (const auto& q : questions)
            t << q.text;
        return t;
    }
    // Needs at least one recorded question, since back() has no meaning on an empty list.
    const Question& last() const { return questions.back(); }

private:
    std::optional<QString> nextFile()
    {
        if (files.empty())
            return std::nullopt;
        auto f = files.front();
        files.pop_front();
        return f;
    }
};

} // namespace cafe::admin::test
