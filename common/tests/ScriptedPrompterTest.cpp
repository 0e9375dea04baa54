/*
 * Tests ScriptedPrompter, which replaces dialogs by answers queued beforehand and records the
 * questions put to it. A test fills the queue with chained calls, asks, and then inspects
 * questions() and what is left over. The queue has one order for all kinds of question, so answers
 * must be queued in the order the questions come. Misuse raises a non-fatal gtest failure, caught
 * here by EXPECT_NONFATAL_FAILURE, and the caller still gets an answer to go on with.
 */
#include "testsupport/ScriptedPrompter.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using cafe::Answer;
using cafe::Buttons;
using cafe::Icon;
using cafe::Question;
using cafe::test::ScriptedPrompter;
using Kind = ScriptedPrompter::Kind;

TEST(ScriptedPrompterTest, AnswersFromTheScriptAndRecordsEveryQuestionInOrder)
{
    ScriptedPrompter prompter;
    // Seven answers for the seven questions below, in the same order. answerFile serves both the
    // open and the save dialog, hence the two calls.
    prompter.answer(Answer::No)
        .answerText(QStringLiteral("Maier"))
        .answerFile(QStringLiteral("/tmp/cafe.db"))
        .answerFile(QStringLiteral("/tmp/out.csv"))
        .answerFolder(QStringLiteral("/tmp"))
        .answerColor(0x00FF80)
        .cancel();

    EXPECT_EQ(prompter.ask({Icon::Question, QStringLiteral("Delete"), QStringLiteral("Really delete?"),
                            Buttons::YesNo, 0}),
              Answer::No);
    EXPECT_EQ(prompter.askText(QStringLiteral("Search"), QStringLiteral("Last name:")), QStringLiteral("Maier"));
    EXPECT_EQ(prompter.askOpenFile(QStringLiteral("Open"), QStringLiteral("Databases (*.db)")),
              QStringLiteral("/tmp/cafe.db"));
    EXPECT_EQ(prompter.askSaveFile(QStringLiteral("Save"), QStringLiteral("Text (*.csv)")),
              QStringLiteral("/tmp/out.csv"));
    EXPECT_EQ(prompter.askFolder(QStringLiteral("Folder")), QStringLiteral("/tmp"));
    EXPECT_EQ(prompter.askColor(QStringLiteral("Colour"), 0), 0x00FF80u);
    // This takes the queued cancel(): no value at all, which differs from an empty text.
    EXPECT_EQ(prompter.askText(QStringLiteral("Amount"), QStringLiteral("Amount:")), std::nullopt);
    prompter.expectEmpty();

    const auto& asked = prompter.questions();
    // Must be an ASSERT, since the loop below indexes the list up to the seventh entry.
    ASSERT_EQ(asked.size(), 7);
    const QList<Kind> kinds{Kind::Message, Kind::Text, Kind::OpenFile, Kind::SaveFile,
                            Kind::Folder,  Kind::Color, Kind::Text};
    for (int i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(asked[i].kind, kinds[i]) << i;
    EXPECT_EQ(asked[0].title, QStringLiteral("Delete"));
    EXPECT_EQ(asked[0].text, QStringLiteral("Really delete?"));
    EXPECT_EQ(asked[0].buttons, Buttons::YesNo);
    EXPECT_EQ(asked[0].icon, Icon::Question);
    EXPECT_EQ(asked[1].text, QStringLiteral("Last name:"));
    EXPECT_EQ(prompter.lastQuestion().title, QStringLiteral("Amount"));
}

TEST(ScriptedPrompterTest, TellIsRecordedAsAnOkMessage)
{
    ScriptedPrompter prompter;
    prompter.answer(Answer::Ok);
    prompter.tell(QStringLiteral("Saved."), QStringLiteral("Cafe"), Icon::Information);
    EXPECT_EQ(prompter.lastQuestion().kind, Kind::Message);
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Saved."));
    EXPECT_EQ(prompter.lastQuestion().buttons, Buttons::Ok);
}

TEST(ScriptedPrompterTest, QuestionWithAnEmptyScriptFailsWithItsTextAndGetsTheDefault)
{
    ScriptedPrompter prompter;
    // Starts as a value other than the expected one, so that No can only come from the call.
    Answer got = Answer::Ok;
    EXPECT_NONFATAL_FAILURE(got = prompter.ask({Icon::Exclamation, QStringLiteral("Cafe"),
                                                QStringLiteral("Close the session now?"), Buttons::YesNoCancel, 1}),
                            "Close the session now?");
    // The last field of the question is the zero-based default button: index 1 of Yes, No, Cancel
    // is No.
    EXPECT_EQ(got, Answer::No);

    std::optional<QString> text = QStringLiteral("x");
    EXPECT_NONFATAL_FAILURE(text = prompter.askText(QStringLiteral("Cafe"), QStringLiteral("Voucher number:")),
                            "Voucher number:");
    EXPECT_EQ(text, std::nullopt);
    // Questions that found no answer are recorded all the same.
    EXPECT_EQ(prompter.questions().size(), 2);
}

TEST(ScriptedPrompterTest, AnswerOfTheWrongKindFailsAndIsUsedUp)
{
    ScriptedPrompter prompter;
    // The text comes first in the queue, but the first question is a message. That question fails,
    // uses the text up and returns its default, button 1 of OK/Cancel; the second then meets Yes.
    prompter.answerText(QStringLiteral("Maier")).answer(Answer::Yes);
    Answer got = Answer::Yes;
    EXPECT_NONFATAL_FAILURE(got = prompter.ask({Icon::Question, QStringLiteral("Cafe"),
                                                QStringLiteral("Print the bill?"), Buttons::OkCancel, 1}),
                            "Print the bill?");
    EXPECT_EQ(got, Answer::Cancel);

    // Yes is no button of an OK/Cancel box.
    EXPECT_NONFATAL_FAILURE(got = prompter.ask({Icon::Question, QStringLiteral("Cafe"),
                                                QStringLiteral("Print the bill?"), Buttons::OkCancel, 0}),
                            "has no button");
    EXPECT_EQ(got, Answer::Ok);
    // Neither answer fitted its question, yet both are gone, so one mismatch does not shift the
    // answers that follow.
    EXPECT_EQ(prompter.pending(), 0);

    // A Yes/No box has no Cancel button, so a queued cancel() fails there as well.
    prompter.cancel();
    EXPECT_NONFATAL_FAILURE(prompter.ask({Icon::None, QStringLiteral("Cafe"), QStringLiteral("Go on?"),
                                          Buttons::YesNo, 0}),
                            "Go on?");
}

TEST(ScriptedPrompterTest, ExpectEmptyFailsOnUnusedAnswers)
{
    ScriptedPrompter prompter;
    prompter.answerFolder(QStringLiteral("/tmp"));
    EXPECT_NONFATAL_FAILURE(prompter.expectEmpty(), "left unused");
}

} // namespace
