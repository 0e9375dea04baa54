// Keys typed as a fast customer types them, all at once, under openbox: a Return meant for a message of the client
// that reaches the window under it before the window manager gave the message the keyboard.
#include "client/windows/DialogWindows.h"
#include "client/windows/SessionWindows.h"
#include "client/windows/WidgetScreens.h"
#include "client/windows/tests/lock/WindowedSessionTest.h"
#include "testsupport/WaitFor.h"
#include "testsupport/XTestDesk.h"
#include "ui/AnswerGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace cafe::client::test {
namespace {

class TypedAheadTest : public WindowedSessionTest {
protected:
    void beforeWindows() override { desk = std::make_unique<cafe::test::Desk>(qgetenv("DISPLAY")); }
    // Every key pressed and let go before the program has read the first: "\n" is Return.
    void typeAtOnce(const QString& keys)
    {
        for (const QChar ch : keys) {
            const xcb_keycode_t code = desk->keycode(ch == QLatin1Char('\n') ? cafe::test::XK_Return : ch.unicode());
            desk->fake(XCB_KEY_PRESS, code);
            desk->fake(XCB_KEY_RELEASE, code);
        }
        desk->xcb_aux_sync();
    }
    // A question read before its answer is typed: past the guard, by the X server's clock.
    static constexpr uint32_t readMs = uint32_t(cafe::AnswerGuard::defaultGuard.count()) + 400;
    static bool waitFor(const std::function<bool()>& condition)
    {
        return cafe::test::waitFor(condition, cafe::test::ProgramWaitMs);
    }
    bool active(QWidget* window) { return window && QApplication::activeWindow() == window; }
    // Where the keys go: active here and the X server's input focus, so that no older focus request that the
    // window manager has yet to carry out sends them to another window.
    bool focused(QWidget* window) { return active(window) && desk->inputFocus() == window->winId(); }
    qint64 rows(const char* table)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLongLong();
    }

    std::unique_ptr<cafe::test::Desk> desk;
};
INSTANTIATE_TEST_SUITE_P(Local, TypedAheadTest, ::testing::Values(Database::Backend::SQLite), cafe::test::backendName);

// A refused login's message closed by the Return typed right after the password's: the Return had tried the login
// again with the emptied password, whose refusal came after the door's wait, and typing went on in the password box.
TEST_P(TypedAheadTest, AReturnForTheRefusedLoginsMessageClosesItAndTypingStartsAtTheUserName)
{
    windowed->Main();
    LoginWindow* login = widgets->loginWindow();
    ASSERT_TRUE(login);
    auto* user = login->findChild<QLineEdit*>(QStringLiteral("txtUserName"));
    auto* password = login->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
    ASSERT_TRUE(waitFor([&] { return focused(login) && desk->inputHeldElsewhere(); }));

    typeAtOnce(QStringLiteral("nobody\nx\n\nanna"));
    EXPECT_TRUE(waitFor([&] { return widgets->openDialogs().isEmpty() && user->text() == QLatin1String("anna"); }))
        << user->text().toStdString() << " / " << password->text().toStdString();
    EXPECT_TRUE(waitFor([&] { return active(login) && user->hasFocus(); }));
    EXPECT_TRUE(password->text().isEmpty());
    // No try is left to come after the door's wait.
    clock().advance(std::chrono::seconds(60));
    EXPECT_TRUE(widgets->openDialogs().isEmpty());
}

// A second Return typed at once after the order's OK, before its question had the keyboard: it was meant for the
// order window and had answered the question, placing the order unseen. The question waits for its own answer.
TEST_P(TypedAheadTest, AReturnTypedBeforeTheOrdersQuestionCameUpLeavesItUnanswered)
{
    db().exec(QStringLiteral("INSERT INTO Tbl_Stocks (StockName, SinglePrice) VALUES (?, ?)"),
        {QStringLiteral("Kaffee"), 1.5});
    addAccount(QStringLiteral("anna"), 10.0);
    windowed->Main();
    windowed->doLogin(QStringLiteral("anna"), QStringLiteral("Geheim"));
    ASSERT_TRUE(windowed->isSessionRunning());
    // Opened from the customer's window once that has the keys, as the customer does: opened at once, the order
    // window lost them to the customer's window when the window manager came to focus that.
    ASSERT_TRUE(waitFor([&] { return focused(widgets->userWindow()); }));
    QPointer<OrderWindow> orders = widgets->showOrders();
    ASSERT_TRUE(orders);
    auto* items = orders->findChild<QListWidget*>(QStringLiteral("txtStockItem"));
    ASSERT_TRUE(items && items->count() == 1);
    items->setCurrentRow(0);
    orders->findChild<QPushButton*>(QStringLiteral("cmdAdd"))->click();
    orders->findChild<QPushButton*>(QStringLiteral("CmdOK"))->setFocus();
    ASSERT_TRUE(waitFor([&] { return focused(orders); }));

    // Space presses the focused OK; the Return comes before the question has the keyboard.
    typeAtOnce(QStringLiteral(" \n"));
    ASSERT_TRUE(waitFor([&] { return widgets->openDialogs().size() == 1 && focused(widgets->openDialogs().first()); }));
    EXPECT_FALSE(widgets->openDialogs().first()->presenter().answered());
    EXPECT_EQ(rows("Tbl_Orders"), 0);
    ASSERT_TRUE(orders);

    // Read for a moment (a key at once is taken for the second of a double press) and answered with a Return typed
    // then, it stores the order once.
    const xcb_keycode_t returnKey = desk->keycode(cafe::test::XK_Return);
    desk->fakeKeyAfter(readMs, XCB_KEY_PRESS, returnKey);
    desk->fakeKeyAfter(0, XCB_KEY_RELEASE, returnKey);
    EXPECT_TRUE(waitFor([&] { return !orders && widgets->openDialogs().isEmpty(); }));
    EXPECT_EQ(rows("Tbl_Orders"), 1);
    EXPECT_EQ(rows("Tbl_OrderDetail"), 1);
}

// A Return typed before a question could be seen, that the program comes to only once its own clock is well past the
// guard (a busy program): judged by when it was handled, it answered the question. It is judged by when it was typed,
// the X server's time its event carries.
TEST_P(TypedAheadTest, AReturnTypedBeforeAQuestionShowedNeverAnswersItHoweverLateItIsHandled)
{
    windowed->Main();
    const uint32_t typedBefore = desk->serverTime();
    std::optional<DialogAnswer> answer;
    widgets->showMessage(
        MessageRequest{QStringLiteral("MSG_QUESTION_USER_LOGOUT"), true, true, QStringLiteral("CmdOK")},
        [&](DialogAnswer a) { answer = a; });
    ASSERT_EQ(widgets->openDialogs().size(), 1);
    QPointer<DialogWindow> question = widgets->openDialogs().first();
    ASSERT_TRUE(waitFor([&] { return focused(question); }));
    auto* ok = question->findChild<QPushButton*>(QStringLiteral("CmdOK"));
    ASSERT_TRUE(ok);

    clock().stall(std::chrono::seconds(2));
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier);
        key.setTimestamp(typedBefore);
        QApplication::sendEvent(ok, &key);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(answer.has_value());
    ASSERT_TRUE(question);

    // Typed once the question was read, a Return answers it.
    const xcb_keycode_t returnKey = desk->keycode(cafe::test::XK_Return);
    desk->fakeKeyAfter(readMs, XCB_KEY_PRESS, returnKey);
    desk->fakeKeyAfter(0, XCB_KEY_RELEASE, returnKey);
    EXPECT_TRUE(waitFor([&] { return answer == DialogAnswer::Ok; }));
}

} // namespace
} // namespace cafe::client::test
