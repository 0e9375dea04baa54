/*
 * Plays the user's part in dialogs from a queue that the test fills beforehand. The scripting
 * methods append entries and return the object, so calls can be chained. Each dialog method
 * describes its question and names the entry kinds it accepts; take() records the question, runs
 * the hook, removes the front entry and checks its kind. What does not fit is reported as a
 * non-fatal test failure, and the caller gets a fallback value so that it can go on.
 */
#include "testsupport/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cafe::test {

namespace {

// The names stand in the order of the Scripted enumerators, whose value is the index: Folder is 3
// and gives "a folder". A new enumerator needs its name at the same position.
const char* scriptedName(int what)
{
    static const char* const names[] = {"a message box answer", "a text", "a file path", "a folder", "a colour",
                                        "a cancel", "an Esc"};
    return names[what];
}

} // namespace

ScriptedPrompter& ScriptedPrompter::answer(Answer answer)
{
    m_script.push_back({Scripted::Answer, answer, {}, 0});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::pressEscape()
{
    // The Cancel here is only a filler: ask() looks at the kind and takes the result from the
    // question's escapeAnswer().
    m_script.push_back({Scripted::Escape, Answer::Cancel, {}, 0});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::answerText(const QString& text)
{
    m_script.push_back({Scripted::Text, Answer::Ok, text, 0});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::answerFile(const QString& path)
{
    m_script.push_back({Scripted::File, Answer::Ok, path, 0});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::answerFolder(const QString& path)
{
    m_script.push_back({Scripted::Folder, Answer::Ok, path, 0});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::answerColor(quint32 rgb)
{
    m_script.push_back({Scripted::Color, Answer::Ok, {}, rgb});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::cancel()
{
    m_script.push_back({Scripted::Cancel, Answer::Cancel, {}, 0});
    return *this;
}

void ScriptedPrompter::expectEmpty() const
{
    // Only reports; the unused entries stay in the script.
    if (!m_script.empty())
        ADD_FAILURE() << m_script.size() << " scripted answer(s) left unused, the next one "
                      << scriptedName(int(m_script.front().what));
}

QString ScriptedPrompter::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Message:
        return QStringLiteral("message box");
    case Kind::Text:
        return QStringLiteral("input box");
    case Kind::OpenFile:
        return QStringLiteral("open dialog");
    case Kind::SaveFile:
        return QStringLiteral("save dialog");
    case Kind::Folder:
        return QStringLiteral("folder dialog");
    case Kind::Color:
        return QStringLiteral("colour dialog");
    }
    return {};
}

std::optional<ScriptedPrompter::Entry> ScriptedPrompter::take(const Asked& asked,
                                                              std::initializer_list<Scripted> accepted)
{
    m_questions.append(asked);
    // The question is already recorded and the script not yet looked at, so the hook can still
    // script the answer to this very question.
    if (onAsked)
        onAsked(asked);
    const QString what = kindName(asked.kind) + QStringLiteral(" \"") + asked.text + QStringLiteral("\" (title \"")
                         + asked.title + QStringLiteral("\")");
    if (m_script.empty()) {
        ADD_FAILURE() << "Unexpected " << what.toStdString() << ": no scripted answer left";
        return std::nullopt;
    }
    Entry next = m_script.front();
    // The entry is used up even when its kind does not fit. With a text and then Ok scripted, a
    // message box meets the text and fails, and the next box gets Ok.
    m_script.pop_front();
    if (std::find(accepted.begin(), accepted.end(), next.what) == accepted.end()) {
        ADD_FAILURE() << "The " << what.toStdString() << " met " << scriptedName(int(next.what));
        return std::nullopt;
    }
    return next;
}

Answer ScriptedPrompter::ask(const Question& question)
{
    const auto next = take({Kind::Message, question.title, question.text, question.buttons, question.icon,
                            question.defaultButton},
                           {Scripted::Answer, Scripted::Escape});
    if (!next)
        return question.defaultAnswer();
    if (next->what == Scripted::Escape)
        return question.escapeAnswer();
    // An answer of the right kind must also belong to one of the box's buttons, or the test would
    // go on with a result the user could not have given.
    if (!question.answers().contains(next->answer)) {
        ADD_FAILURE() << "The message box \"" << question.text.toStdString() << "\" has no button for answer "
                      << int(next->answer);
        return question.defaultAnswer();
    }
    return next->answer;
}

std::optional<QString> ScriptedPrompter::takeText(const Asked& asked, Scripted answered)
{
    const auto next = take(asked, {answered, Scripted::Cancel});
    if (!next || next->what == Scripted::Cancel)
        return std::nullopt;
    return next->text;
}

std::optional<QString> ScriptedPrompter::askText(const QString& title, const QString& label, const QString&)
{
    // The default text is ignored, so a test that wants to keep it must script it.
    return takeText({Kind::Text, title, label}, Scripted::Text);
}

std::optional<QString> ScriptedPrompter::askOpenFile(const QString& title, const QString& filter, const QString&)
{
    return takeText({Kind::OpenFile, title, filter}, Scripted::File);
}

std::optional<QString> ScriptedPrompter::askSaveFile(const QString& title, const QString& filter, const QString&)
{
    return takeText({Kind::SaveFile, title, filter}, Scripted::File);
}

std::optional<QString> ScriptedPrompter::askFolder(const QString& title, const QString&)
{
    return takeText({Kind::Folder, title, {}}, Scripted::Folder);
}

std::optional<quint32> ScriptedPrompter::askColor(const QString& title, quint32)
{
    // Colours bypass takeText(), which hands back only an entry's text. A scripted 0 is a real
    // colour, distinct from the nullopt of a cancel.
    const auto next = take({Kind::Color, title, {}}, {Scripted::Color, Scripted::Cancel});
    if (!next || next->what == Scripted::Cancel)
        return std::nullopt;
    return next->color;
}

} // namespace cafe::test
