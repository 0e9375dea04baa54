#include "ui/AnswerGuard.h"

#include "testsupport/ManualClock.h"
#include "testsupport/UiApplication.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The counter's questions are message boxes with Yes as their default button: the second Return of a double press,
// a held Return's repeats, or a letter typed on (J for "Ja"), landing in the box at once, answered it.
TEST(AnswerGuardTest, AMessageBoxQuestionTakesNoKeyOfADoublePressNorAHeldOne)
{
    cafe::test::uiApplication();
    cafe::test::ManualClock clock;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Zorvane"), QStringLiteral("Sind Sie sicher?"),
        QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    new cafe::AnswerGuard(box, clock);
    box.show();
    QApplication::setActiveWindow(&box);
    QWidget* yes = box.button(QMessageBox::Yes);
    for (const auto after : {0ms, 100ms, 150ms, 349ms}) {
        clock.advance(after);
        QTest::keyClick(yes, Qt::Key_Return);
        QTest::keyClick(yes, Qt::Key_Space);
        QTest::keyClick(&box, Qt::Key_J);
        QTest::keyClick(&box, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_TRUE(box.isVisible()) << "a key " << (clock.elapsedMs()) << " ms after the box showed";
    }
    clock.advance(1ms); // 600 ms
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(yes, &held);
    EXPECT_TRUE(box.isVisible()) << "a held Return";
    QTest::keyClick(yes, Qt::Key_Return);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.clickedButton(), yes);
}

} // namespace
