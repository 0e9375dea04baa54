// The accounts list of the counter on 100,000 accounts: engine read and render per view, longest stall of the
// event loop during the render, peak memory, and a second render of the same view. Prints figures; run it on a
// release build (QT_QPA_PLATFORM=offscreen is set when no platform is given).

#include "bench/ListBenchSupport.h"

#include "admin/lists/AccountsRenderer.h"
#include "platform/Database.h"

using namespace cafe;
using namespace cafe::bench;

namespace {

constexpr int regular = 70000;
constexpr int guests = 20000;
constexpr int freeAccounts = 10000;
constexpr int loggedIn = 10000;

void fill(const QString& locator)
{
    Database db = Database::open(locator);
    Transaction tx(db);
    const QDateTime expired = QDateTime::currentDateTime().addDays(-10);
    const QDateTime later = QDateTime::currentDateTime().addDays(300);
    for (int i = 0; i < regular + guests; ++i) {
        const bool guest = i >= regular;
        const QString name = guest ? QStringLiteral("guest%1").arg(i) : QStringLiteral("kunde%1").arg(i);
        const qint64 userId = db.insert(QStringLiteral("INSERT INTO Tbl_Users (FirstName, LastName) VALUES (?, ?)"),
            {guest ? name : QStringLiteral("Vorname%1").arg(i), guest ? name : QStringLiteral("Nachname%1").arg(i)});
        db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, AccountType, AccountAmount, CurrentRate, "
                               "AllowPhoneCalls, LoggedIn, LastComputer, LastLogin, DateExpiring, Enabled) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {userId, name, i % 3 ? QStringLiteral("DYNAMIC") : QStringLiteral("FLAT"), 0.5 * (i % 100), 0.05,
                i % 2 == 0, i < loggedIn, QStringLiteral("PC%1").arg(i % 40), expired, guest ? expired : later, true});
    }
    for (int i = 0; i < freeAccounts; ++i)
        db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, AccountType, AccountAmount, CurrentRate, "
                               "AllowPhoneCalls, LoggedIn, Enabled) VALUES (0, ?, 'FLAT', 10, 0.05, ?, ?, ?)"),
            {QStringLiteral("frei%1").arg(i), false, false, true});
    tx.commit();
}

void run(const QString& locator, QTextStream& out)
{
    ListBench bench;
    auto view = [](const char* name, int mode) {
        return ListView{name, "frmAccounts",
            [mode](DataAccessInterface& e, const QString& db, ResultTable& rs) { e.getAccounts(db, 0, rs, mode, mode == 3); },
            [](ResultTable& rs, admin::RenderServices& s) { admin::renderAccounts(rs, s); }};
    };
    measureTwice(bench, locator, {view("all", 0), view("free", 1), view("expired guests", 4), view("logged-in", 3)}, out);
}

} // namespace

int main(int argc, char* argv[])
{
    return listBenchMain(argc, argv, QStringLiteral("%1 accounts").arg(regular + guests + freeAccounts), fill, run);
}
