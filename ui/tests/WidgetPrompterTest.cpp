/*
 * Checks that a prompter unable to show dialogs answers without waiting: ask() gives the default
 * button's answer, and the other requests tested give no value.
 */
#include "ui/WidgetPrompter.h"
#include "testsupport/UiApplication.h"

#include <gtest/gtest.h>

namespace {

using cafe::Answer;
using cafe::Buttons;
using cafe::Icon;

TEST(WidgetPrompterTest, AnswersTheDefaultAtOnceWhenItCannotShow)
{
    cafe::test::uiApplication();
    // Stops here if dialogs could be shown, as the calls below would then wait for a person.
    ASSERT_FALSE(cafe::WidgetPrompter::canShow()); // the tests run offscreen
    cafe::WidgetPrompter prompter;

    struct Case {
        Buttons buttons;
        int defaultButton;
        Answer expected;
    };
    // The default button counts from 0 within its set, so 1 in YesNo is No. OkCancel has no button
    // 5, and the answer falls back to the first, Ok.
    for (const Case& c : {Case{Buttons::Ok, 0, Answer::Ok}, Case{Buttons::YesNo, 1, Answer::No},
                          Case{Buttons::YesNoCancel, 2, Answer::Cancel}, Case{Buttons::AbortRetryIgnore, 1, Answer::Retry},
                          Case{Buttons::RetryCancel, 0, Answer::Retry}, Case{Buttons::OkCancel, 5, Answer::Ok}}) {
        EXPECT_EQ(prompter.ask({Icon::Question, QStringLiteral("Cafe"), QStringLiteral("Go on?"), c.buttons,
                                c.defaultButton}),
                  c.expected)
            << int(c.buttons) << "/" << c.defaultButton;
    }
    // The default text "x" is not returned: the result is empty, as for the initial colour below.
    EXPECT_EQ(prompter.askText(QStringLiteral("Cafe"), QStringLiteral("Name:"), QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(prompter.askOpenFile(QStringLiteral("Open"), QStringLiteral("All (*)")), std::nullopt);
    EXPECT_EQ(prompter.askSaveFile(QStringLiteral("Save"), QStringLiteral("All (*)")), std::nullopt);
    EXPECT_EQ(prompter.askFolder(QStringLiteral("Folder")), std::nullopt);
    EXPECT_EQ(prompter.askColor(QStringLiteral("Colour"), 0xFF0000), std::nullopt);
}

} // namespace
