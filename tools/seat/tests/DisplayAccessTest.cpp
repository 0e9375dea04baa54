// The helper's way to the X server against a real one: what it revokes at a customer's end.
#include "testsupport/WaitFor.h"
#include "tools/seat/DisplayAccess.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Free {
    void operator()(void* p) const { std::free(p); }
};

// An X server whose resource ids are few (2,048 clients leave each 2^18), so that its authorization ids wrap soon.
class DisplayAccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xauth")).isEmpty())
            GTEST_SKIP() << "no Xvfb or xauth";
        ASSERT_TRUE(dir.isValid());
        for (int i = 0; i < 16; ++i)
            cookie += char(QRandomGenerator::global()->bounded(256));
        authority = dir.filePath(QStringLiteral("xauth"));
        ASSERT_EQ(QProcess::execute(QStringLiteral("xauth"), {QStringLiteral("-f"), authority, QStringLiteral("add"),
                      QStringLiteral(":0"), QStringLiteral("MIT-MAGIC-COOKIE-1"), QString::fromLatin1(cookie.toHex())}),
            0);
        xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
            QStringLiteral("-maxclients"), QStringLiteral("2048"), QStringLiteral("-auth"), authority,
            QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("320x240x24")});
        QByteArray line;
        while (!line.contains('\n') && xvfb.waitForReadyRead(cafe::test::ProgramWaitMs))
            line += xvfb.readAllStandardOutput();
        bool ok = false;
        const int number = line.trimmed().toInt(&ok);
        ASSERT_TRUE(ok);
        display = ":" + QByteArray::number(number);
        // The hook's file names the display by its number.
        ASSERT_EQ(QProcess::execute(QStringLiteral("xauth"), {QStringLiteral("-f"), authority, QStringLiteral("add"),
                      QString::fromLatin1(display), QStringLiteral("MIT-MAGIC-COOKIE-1"), QString::fromLatin1(cookie.toHex())}),
            0);
    }

    void TearDown() override
    {
        xvfb.kill();
        xvfb.waitForFinished(5000);
    }

    // A connection with the cookie; null when the server refused it.
    xcb_connection_t* connectWith(QByteArray data) const
    {
        QByteArray name = "MIT-MAGIC-COOKIE-1";
        xcb_auth_info_t auth {int(name.size()), name.data(), int(data.size()), data.data()};
        xcb_connection_t* c = xcb_connect_to_display_with_auth_info(display.constData(), &auth, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return nullptr;
        }
        return c;
    }
    bool opens(const QByteArray& data) const
    {
        xcb_connection_t* c = connectWith(data);
        if (c)
            xcb_disconnect(c);
        return c != nullptr;
    }

    // `xauth generate ... trusted timeout 0` on the connection, `count` times, pipelined; the ids and the last cookie.
    static std::pair<QList<quint32>, QByteArray> generate(xcb_connection_t* c, quint8 security, int count)
    {
        QList<unsigned int> asked;
        for (int i = 0; i < count; ++i) {
            quint8 request[40] {};
            request[1] = 1;
            const quint16 nameLength = 18;
            std::memcpy(request + 4, &nameLength, 2);
            const quint32 mask = 3; // timeout and trust level
            std::memcpy(request + 8, &mask, 4);
            std::memcpy(request + 12, "MIT-MAGIC-COOKIE-1", 18); // padded, then 0 seconds, trusted
            iovec parts[3] {};
            parts[2].iov_base = request;
            parts[2].iov_len = sizeof request;
            xcb_protocol_request_t protocol {1, nullptr, security, 0};
            asked.append(xcb_send_request(c, 0, parts + 2, &protocol));
        }
        QList<quint32> ids;
        QByteArray last;
        for (const unsigned int sequence : asked) {
            std::unique_ptr<quint8, Free> reply(static_cast<quint8*>(xcb_wait_for_reply(c, sequence, nullptr)));
            if (!reply)
                return {};
            quint32 id = 0;
            quint16 length = 0;
            std::memcpy(&id, reply.get() + 8, 4);
            std::memcpy(&length, reply.get() + 12, 2);
            ids.append(id);
            last = QByteArray(reinterpret_cast<const char*>(reply.get() + 32), length);
        }
        return {ids, last};
    }
    static void revoke(xcb_connection_t* c, quint8 security, const QList<quint32>& ids)
    {
        for (const quint32 id : ids) {
            quint8 request[8] {};
            request[1] = 2;
            std::memcpy(request + 4, &id, 4);
            iovec parts[3] {};
            parts[2].iov_base = request;
            parts[2].iov_len = sizeof request;
            xcb_protocol_request_t protocol {1, nullptr, security, 1};
            xcb_send_request(c, 0, parts + 2, &protocol);
        }
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            std::free(event);
    }
    // Authorizations made and revoked until their ids start again low (`wrap`), or until few are left before that.
    static bool useUp(xcb_connection_t* c, quint8 security, bool wrap)
    {
        constexpr quint32 range = 1u << 18;
        quint32 highest = 0;
        for (int round = 0; round < 200; ++round) {
            const QList<quint32> ids = generate(c, security, 4096).first;
            if (ids.isEmpty())
                return false;
            // Those made past the wrap stay: revoked, one that got the id of the server's own cookie would take that
            // cookie with it (a flaw of the server's), and nothing could reach the server any more.
            QList<quint32> made;
            bool wrapped = false;
            for (const quint32 id : ids) {
                wrapped = wrapped || (wrap && id < highest);
                if (!wrapped)
                    made.append(id);
                highest = std::max(highest, id);
            }
            revoke(c, security, made);
            if (wrapped)
                return true;
            if (!wrap && highest > range - 3 * 4096)
                return true;
        }
        return false;
    }
    static quint8 securityOf(xcb_connection_t* c)
    {
        std::unique_ptr<xcb_query_extension_reply_t, Free> security(
            xcb_query_extension_reply(c, xcb_query_extension(c, 8, "SECURITY"), nullptr));
        return security && security->present ? security->major_opcode : 0;
    }

    QTemporaryDir dir;
    QProcess xvfb;
    QByteArray cookie, display;
    QString authority;
};

// The cookie out of an authority file of one entry: its last field.
QByteArray cookieOf(const QByteArray& file)
{
    return file.right(16);
}

TEST_F(DisplayAccessTest, NothingMadeFromACustomersCookieOutlivesHisEndOnceTheServersIdsWrap)
{
    // Earlier customers used up most of the server's ids: this one's lies high.
    xcb_connection_t* earlier = connectWith(cookie);
    ASSERT_NE(earlier, nullptr);
    ASSERT_TRUE(useUp(earlier, securityOf(earlier), false));
    xcb_disconnect(earlier);
    cafe::seat::DisplayAccess access(display, authority);
    const QByteArray customers = cookieOf(access.grant());
    ASSERT_EQ(customers.size(), 16);
    // His friend keeps a cookie made from the customer's, and a program connected with each.
    xcb_connection_t* customer = connectWith(customers);
    ASSERT_NE(customer, nullptr);
    const quint8 security = securityOf(customer);
    ASSERT_NE(security, 0);
    const QByteArray friends = generate(customer, security, 1).second;
    ASSERT_EQ(friends.size(), 16);
    xcb_connection_t* listener = connectWith(friends);
    ASSERT_NE(listener, nullptr);
    // Then uses up the server's ids until they start again low: ids made now lie below the customer's.
    ASSERT_TRUE(useUp(customer, security, true));

    // Revoking those made past the wrap may close the helper's own connection (see above): whatever it answers, the
    // customer's and his friend's are gone.
    access.revoke();
    EXPECT_TRUE(cafe::test::waitFor([&] {
        std::free(xcb_get_input_focus_reply(listener, xcb_get_input_focus(listener), nullptr));
        return xcb_connection_has_error(listener) != 0;
    }, cafe::test::ProgramWaitMs));
    for (const QByteArray& kept : {customers, friends})
        EXPECT_FALSE(opens(kept));
    xcb_disconnect(listener);
    xcb_disconnect(customer);
}

// The customer killed the display manager's session: it ended the X server and started a new one on the display,
// whose cookie the hook wrote in place of the last. The helper's connection to the ended server is still open, and
// says so only once used: his end counts as revoked and the next customer gets a cookie of the new server.
TEST_F(DisplayAccessTest, AServerTheDisplayManagerStartedAnewIsReachedForTheNextEndAndGrant)
{
    cafe::seat::DisplayAccess ending(display, authority);
    cafe::seat::DisplayAccess granting(display, authority);
    ASSERT_EQ(cookieOf(ending.grant()).size(), 16);
    ASSERT_EQ(cookieOf(granting.grant()).size(), 16);
    xvfb.terminate();
    ASSERT_TRUE(xvfb.waitForFinished(cafe::test::ProgramWaitMs));
    QByteArray next;
    for (int i = 0; i < 16; ++i)
        next += char(QRandomGenerator::global()->bounded(256));
    ASSERT_EQ(QProcess::execute(QStringLiteral("xauth"), {QStringLiteral("-f"), authority, QStringLiteral("add"),
                  QString::fromLatin1(display), QStringLiteral("MIT-MAGIC-COOKIE-1"), QString::fromLatin1(next.toHex())}),
        0);
    QProcess again;
    again.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    again.start(QStringLiteral("Xvfb"), {QString::fromLatin1(display), QStringLiteral("-displayfd"), QStringLiteral("1"),
        QStringLiteral("-noreset"), QStringLiteral("-auth"), authority, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
        QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("320x240x24")});
    const auto stop = qScopeGuard([&] {
        again.kill();
        again.waitForFinished(5000);
    });
    QByteArray line;
    while (!line.contains('\n') && again.waitForReadyRead(cafe::test::ProgramWaitMs))
        line += again.readAllStandardOutput();
    if (line.trimmed() != display.mid(1))
        GTEST_SKIP() << "another program took " << display.constData() << " meanwhile";
    cookie = next;

    EXPECT_TRUE(ending.revoke());
    const QByteArray granted = cookieOf(granting.grant());
    EXPECT_EQ(granted.size(), 16);
    EXPECT_TRUE(opens(granted));
}

// The call on a worker, waited for at most `limit`; whether it came back by then. `release` lets a call that hangs
// (in the code before the bound) come back afterwards, so that the test ends.
bool returnsWithin(const std::function<void()>& call, std::chrono::seconds limit, const std::function<void()>& release)
{
    std::packaged_task<void()> task(call);
    std::future<void> done = task.get_future();
    std::thread worker(std::move(task));
    const bool inTime = done.wait_for(limit) == std::future_status::ready;
    release();
    worker.join();
    return inTime;
}

// The X server stops answering (stopped, hung): every call on it comes back within its bound, and the server counts
// as gone until it answers again.
TEST_F(DisplayAccessTest, AServerThatAnswersNothingHoldsUpNoCall)
{
    cafe::seat::DisplayAccess access(display, authority);
    const int number = cafe::seat::DisplayAccess::numberOf(display);
    ASSERT_EQ(cookieOf(access.grant()).size(), 16);
    EXPECT_TRUE(cafe::seat::DisplayAccess::serverAnswers(number));
    const auto release = [&] { ::kill(pid_t(xvfb.processId()), SIGCONT); };
    const auto resume = qScopeGuard(release);
    cafe::seat::DisplayAccess fresh(display, authority);
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"a revoke on the connection made before", [&] { access.revoke(); }},
        {"a grant on a new connection", [&] { EXPECT_TRUE(fresh.grant().isEmpty()); }},
        {"the look whether it answers", [&] { EXPECT_FALSE(cafe::seat::DisplayAccess::serverAnswers(number)); }},
    };
    for (const auto& [what, call] : calls) {
        ASSERT_EQ(::kill(pid_t(xvfb.processId()), SIGSTOP), 0);
        EXPECT_TRUE(returnsWithin(call, std::chrono::seconds(60), release)) << what;
    }
    EXPECT_TRUE(cafe::test::waitFor([&] { return cafe::seat::DisplayAccess::serverAnswers(number); }, cafe::test::ProgramWaitMs));
    EXPECT_EQ(cookieOf(fresh.grant()).size(), 16);
}

// Another user listens at the abstract name of the display, which libxcb tries first, before its X server starts
// (with -nolisten local, as the set-up has the display manager start it) and answers nothing: the helper reaches
// the server at its socket all the same, and says the name is taken.
TEST_F(DisplayAccessTest, AnAbstractNameAnotherUserHoldsKeepsNoCallFromTheServer)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user";
    int number = 0;
    for (int n = 420; n < 700 && number == 0; ++n) {
        struct stat st {};
        if (::lstat(QStringLiteral("/tmp/.X%1-lock").arg(n).toLocal8Bit().constData(), &st) != 0
            && ::lstat(QStringLiteral("/tmp/.X11-unix/X%1").arg(n).toLocal8Bit().constData(), &st) != 0
            && !cafe::seat::DisplayAccess::abstractNameTaken(n))
            number = n;
    }
    ASSERT_NE(number, 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(ready[0]);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = "/tmp/.X11-unix/X" + QByteArray::number(number);
        std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
        const int fd = ::setgid(54324) == 0 && ::setuid(54324) == 0 ? ::socket(AF_UNIX, SOCK_STREAM, 0) : -1;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size())) != 0
            || ::listen(fd, 16) != 0)
            ::_exit(1);
        [[maybe_unused]] const auto told = ::write(ready[1], "x", 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    const bool listening = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    const auto release = [&] {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
    };
    auto endHolder = qScopeGuard(release);
    ASSERT_TRUE(listening);
    EXPECT_TRUE(cafe::seat::DisplayAccess::abstractNameTaken(number));
    const QByteArray held = ":" + QByteArray::number(number);
    ASSERT_EQ(QProcess::execute(QStringLiteral("xauth"), {QStringLiteral("-f"), authority, QStringLiteral("add"),
                  QString::fromLatin1(held), QStringLiteral("MIT-MAGIC-COOKIE-1"), QString::fromLatin1(cookie.toHex())}),
        0);
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral("Xvfb"), {QString::fromLatin1(held), QStringLiteral("-noreset"), QStringLiteral("-auth"),
        authority, QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-nolisten"), QStringLiteral("local"),
        QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("320x240x24")});
    const auto stop = qScopeGuard([&] {
        server.kill();
        server.waitForFinished(5000);
        QFile::remove(QStringLiteral("/tmp/.X%1-lock").arg(number));
    });
    ASSERT_TRUE(server.waitForStarted(cafe::test::ProgramWaitMs));
    ASSERT_TRUE(cafe::test::waitFor([&] {
        return server.state() != QProcess::Running || cafe::seat::DisplayAccess::serverAnswers(number);
    }, cafe::test::ProgramWaitMs));
    ASSERT_EQ(server.state(), QProcess::Running);
    cafe::seat::DisplayAccess access(held, authority);
    QByteArray granted;
    EXPECT_TRUE(returnsWithin([&] { granted = access.grant(); }, std::chrono::seconds(60), release));
    EXPECT_EQ(cookieOf(granted).size(), 16);
}

} // namespace
