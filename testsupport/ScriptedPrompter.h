#pragma once

#include "common/Prompter.h"

#include <QList>

#include <deque>
#include <functional>

namespace cafe::test {

// Answers questions from a script and records every question in order. A question met with an empty script,
// or with a scripted answer of another kind, fails the running test naming the question's text and gets the
// question's default answer (a message box) or nullopt (everything else).
class ScriptedPrompter final : public Prompter {
public:
    enum class Kind { Message, Text, OpenFile, SaveFile, Folder, Color };

    struct Asked {
        Kind kind = Kind::Message;
        QString title;
        QString text; // the message's text, the input box's label or a file dialog's filter
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        int defaultButton = 0;
    };

    ScriptedPrompter() = default;

    // Script the next answer; answers are taken in the order they were scripted.
    ScriptedPrompter& answer(Answer answer);
    // Leaves the next message box by Esc (or its close box): it answers what the box gives Esc.
    ScriptedPrompter& pressEscape();
    ScriptedPrompter& answerText(const QString& text);
    // Answers an open or a save dialog.
    ScriptedPrompter& answerFile(const QString& path);
    ScriptedPrompter& answerFolder(const QString& path);
    ScriptedPrompter& answerColor(quint32 rgb);
    // Cancels the next input box or file, folder or colour dialog (a message box is answered with answer()).
    ScriptedPrompter& cancel();

    const QList<Asked>& questions() const { return m_questions; }
    // The last question asked; an empty Asked when none was.
    Asked lastQuestion() const { return m_questions.isEmpty() ? Asked{} : m_questions.last(); }
    // Scripted answers not yet used.
    int pending() const { return int(m_script.size()); }
    // Fails the running test when scripted answers were left unused.
    void expectEmpty() const;
    // Runs as each question is asked, before it is answered: what stands on the screen under it.
    std::function<void(const Asked&)> onAsked;

    Answer ask(const Question& question) override;
    std::optional<QString> askText(const QString& title, const QString& label,
                                   const QString& defaultText = {}) override;
    std::optional<QString> askOpenFile(const QString& title, const QString& filter,
                                       const QString& startPath = {}) override;
    std::optional<QString> askSaveFile(const QString& title, const QString& filter,
                                       const QString& startPath = {}) override;
    std::optional<QString> askFolder(const QString& title, const QString& startPath = {}) override;
    std::optional<quint32> askColor(const QString& title, quint32 initial) override;

    static QString kindName(Kind kind);

private:
    enum class Scripted { Answer, Text, File, Folder, Color, Cancel, Escape };
    struct Entry {
        Scripted what;
        Answer answer = Answer::Ok;
        QString text;
        quint32 color = 0;
    };
    // Records the question and takes the next scripted answer if it is one of the accepted kinds.
    std::optional<Entry> take(const Asked& asked, std::initializer_list<Scripted> accepted);
    // The text of the next answer of that kind; nullopt when it is a cancel or does not fit.
    std::optional<QString> takeText(const Asked& asked, Scripted answered);

    std::deque<Entry> m_script;
    QList<Asked> m_questions;
};

} // namespace cafe::test
