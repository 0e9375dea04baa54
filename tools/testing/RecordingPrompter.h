/*
 * Takes the place of real dialogs: a test fills the public queues, runs its code, then reads back
 * what was asked. Each file, colour or font dialog takes the front entry of its queue. Open and
 * save dialogs share one queue, so its entries must stand in the order of the calls.
 */
#pragma once

#include "common/Prompter.h"

#include <QList>

#include <optional>

namespace cafe::test {

// A prompter for the tools' tests: records every message and answers the dialogs from queues
// (an empty queue answers as if cancelled).
class RecordingPrompter : public Prompter {
public:
    QList<Question> questions;
    // A null QString answers as if cancelled.
    QStringList files;
    QList<std::optional<quint32>> colors;
    QList<std::optional<FontChoice>> fonts;
    QList<QString> fileFilters;

    Answer ask(const Question& question) override
    {
        questions << question;
        // The queues play no part here: a message box gets its own default answer.
        return question.defaultAnswer();
    }
    // Cancelled whatever the test set up, and not recorded; askFolder does the same.
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askOpenFile(const QString&, const QString& filter, const QString&) override
    {
        fileFilters << filter;
        return next(files);
    }
    std::optional<QString> askSaveFile(const QString&, const QString& filter, const QString&) override
    {
        fileFilters << filter;
        return next(files);
    }
    std::optional<QString> askFolder(const QString&, const QString&) override { return {}; }
    std::optional<quint32> askColor(const QString&, quint32) override { return next(colors); }
    std::optional<FontChoice> askFont(const QString&, const FontChoice&) override { return next(fonts); }

    QStringList texts() const
    {
        QStringList out;
        for (const Question& q : questions)
            out << q.text;
        return out;
    }

private:
    static std::optional<QString> next(QStringList& queue)
    {
        // An empty queue becomes a null QString, so both cases cancel through one check. An empty
        // string that is not null still counts as an answer.
        const QString value = queue.isEmpty() ? QString() : queue.takeFirst();
        if (value.isNull())
            return std::nullopt;
        return value;
    }
    template <typename T>
    static std::optional<T> next(QList<std::optional<T>>& queue)
    {
        // A queued nullopt is used up too and cancels just that one dialog.
        return queue.isEmpty() ? std::nullopt : queue.takeFirst();
    }
};

} // namespace cafe::test
