#pragma once

#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "common/Prompter.h"
#include "common/SettingsStore.h"

#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace cafe::admin::test {

// Answers questions from a queue (the default answer when it is empty) and records every question.
class AnsweringPrompter final : public Prompter {
public:
    std::vector<Question> asked;
    std::deque<Answer> answers;
    // Runs while a box is "open", e.g. to let time pass under it.
    std::function<void(const Question&)> whileOpen;

    Answer ask(const Question& question) override
    {
        asked.push_back(question);
        if (whileOpen)
            whileOpen(question);
        if (answers.empty())
            return question.defaultAnswer();
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askFolder(const QString&, const QString&) override { return {}; }
    std::optional<quint32> askColor(const QString&, quint32) override { return {}; }

    QStringList texts() const
    {
        QStringList t;
        for (const auto& q : asked)
            t << q.text;
        return t;
    }
};

// A fresh settings folder and program state for a test.
class CounterState {
public:
    CounterState()
    {
        SettingsStore::setRootFolder(m_dir.path());
        ModGlobal::clear();
        ModGlobal::setDataBasePath(QStringLiteral("/data/Cafe.db"));
        ModGlobal::setServerName(QString());
        ModGlobal::setLoggedInUserName(QStringLiteral("Max.Muster"));
        ModGlobal::setCafeLongName(QStringLiteral("Cafe Central"));
        ModGlobal::setLoggedInEmployeeID(7);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace cafe::admin::test
