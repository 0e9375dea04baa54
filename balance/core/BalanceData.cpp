/*
 * Moves changed users and accounts between the databases of several cafes. CollectData copies
 * marked production rows into the balance file and snapshots that as the transfer file;
 * MergeNetworkData checks a peer's transfer file and gathers its rows in the network database;
 * BalanceProduction applies deletions there first and then, account by account, the newer changes.
 * CleanUp takes a cafe off the address lists once its rows are settled. RebuildNetworkDatabase has
 * to come before the merges, since it empties what they fill. Databases are opened per call, and
 * m_origins is set only while BalanceProduction runs.
 */
#include "balance/core/BalanceData.h"

#include "balance/core/BalanceError.h"
#include "balance/core/ChangeOrigins.h"
#include "common/Clock.h"
#include "common/Regional.h"
#include "common/TypedAmount.h"
#include "schema/Schema.h"
#include "schema/SessionMarks.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace cafe::balance {

using engine::ColumnDef;
using engine::ColumnKind;

namespace {

// A variant without any value and a typed variant holding null both count as NULL, so callers need
// not know which one a query or a lookup gave them.
bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// Returns the table name and sets *table, matching the word exactly, case included. For another
// word the result is empty and *table stays unset, so callers must test the name before they use
// the table.
QString usersOrAccounts(const QString& objectType, BalanceTable* table)
{
    if (objectType == QLatin1String("Users")) {
        *table = BalanceTable::Users;
        return tableName(*table);
    }
    if (objectType == QLatin1String("Accounts")) {
        *table = BalanceTable::Accounts;
        return tableName(*table);
    }
    return {};
}

// On PostgreSQL the selected rows stay locked until the transaction ends, so the clause helps only
// inside one. The other backend gets an empty string, which lets callers append the result without
// a case of their own.
QString lockClause(const Database& db)
{
    return db.backend() == Database::Backend::PostgreSQL ? QStringLiteral(" FOR UPDATE") : QString();
}

QVariant valueOf(const ResultTable& t, int row, const QString& column)
{
    return t.value(row, column);
}

bool hasColumn(const ResultTable& t, const QString& column)
{
    return t.columnIndex(column) >= 0;
}

// For log lines and refusal texts, not for SQL: text is put in quotes as it stands, and other
// kinds go through the regional formatting.
QString shownValue(const QVariant& v)
{
    if (isNull(v))
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QString)
        return QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
    return Regional::valueText(v);
}

// "INSERT INTO table (a, b) VALUES (?, ?)".
QString insertStatement(const QString& table, const QStringList& columns)
{
    // Only the values are bound. Table and column names become part of the statement, so they must
    // come from the schema or from literals, never from a row's contents.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")),
             QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}

// Columns balanceThis does not copy from an incoming row, because they number rows or describe the
// state of one cafe. The test is a substring search in this text, so a column whose name is part
// of a listed name is left out as well; check that before adding an entry.
const QString kExcludedColumns = QStringLiteral("BalanceID;ID;UserID;BalanceNext;DateCreated;LoggedIn;UpdateTargets");

// The account types the workstation bills, in the spelling it compares.
const QStringList kAccountTypes = {QStringLiteral("FLAT"), QStringLiteral("DYNAMIC")};

// A peer's value as the log shows it: short, and on one line whatever the peer wrote.
QString peerValue(const QVariant& v)
{
    QString text = shownValue(v);
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    // Quotes count too: a text of 61 characters comes out as 57 plus three dots, 60 in all, while
    // one of exactly 60 is kept whole.
    return text.size() > 60 ? text.left(57) + QStringLiteral("...") : text;
}

// Why a peer's row must not be applied, empty when it may. A known account type comes back in its spelling here.
QString refusalOf(BalanceTable table, const ResultTable& rows, int r, const QDateTime& now, QVariant* accountType)
{
    // The change time is checked first because everything later leans on it: balanceThis compares
    // it to find the newer row, and the insert methods store it as the local row's own.
    const QVariant rawChange = valueOf(rows, r, QStringLiteral("DateLastModified"));
    const QDateTime changed = typedValue(ColumnKind::DateTime, rawChange).toDateTime();
    if (!changed.isValid())
        return QStringLiteral("the change time %1 does not read as a date").arg(peerValue(rawChange));
    // A row dated far ahead would win against every later change for ever.
    if (changed > now.addDays(1))
        return QStringLiteral("the change time %1 lies more than a day ahead of this cafe's clock")
            .arg(peerValue(rawChange));
    // What the counter could not have typed is not taken from a peer either.
    for (const engine::ColumnDef& column : productionColumns(table)) {
        // A length of 0 means there is nothing to check for this column, and a missing column or a
        // NULL has no text to measure. Text that is too long refuses the whole row; it is not cut.
        const int length = engine::Schema::textLengthOf(tableName(table), column.name);
        const QVariant raw = length > 0 && hasColumn(rows, column.name) ? valueOf(rows, r, column.name) : QVariant();
        if (!isNull(raw) && raw.toString().size() > length)
            return QStringLiteral("the %1 of %2 characters is longer than the %3 its column holds")
                .arg(column.name)
                .arg(raw.toString().size())
                .arg(length);
    }
    // Users carry no money and no account type, so they are accepted here.
    if (table != BalanceTable::Accounts)
        return {};
    // The balance and the rate the workstation bills by, as the counter's boxes take them; only the rate may be
    // missing.
    struct Money {
        QString column;
        QString what;
        bool mayBeMissing;
    };
    for (const Money& money : {Money{QStringLiteral("AccountAmount"), QStringLiteral("amount"), false},
             Money{QStringLiteral("CurrentRate"), QStringLiteral("rate"), true}}) {
        const QString& what = money.what;
        const QVariant raw = valueOf(rows, r, money.column);
        bool ok = isNull(raw) && money.mayBeMissing;
        // Text is read with a decimal point whatever the regional settings: " 12.5 " gives 12.5,
        // while "12,5" fails and refuses the row.
        const double value = isNull(raw)                            ? 0
                             : raw.typeId() == QMetaType::QString ? raw.toString().trimmed().toDouble(&ok)
                                                                  : raw.toDouble(&ok);
        if (!ok || !std::isfinite(value) || value < 0)
            return QStringLiteral("the %1 %2 is no finite number of 0 or more").arg(what, peerValue(raw));
        if (!TypedAmount::withinMaximum(value))
            return QStringLiteral("the %1 %2 is above %3")
                .arg(what, peerValue(raw), Regional::numberText(TypedAmount::maximum));
    }
    const QVariant rawType = valueOf(rows, r, QStringLiteral("AccountType"));
    for (const QString& known : kAccountTypes) {
        // A peer's "flat" matches FLAT and goes back as "FLAT", which MergeNetworkData then stores
        // in place of the peer's spelling. A NULL type matches nothing and ends in the refusal
        // below.
        if (!isNull(rawType) && rawType.toString().compare(known, Qt::CaseInsensitive) == 0) {
            *accountType = known;
            return {};
        }
    }
    return QStringLiteral("the account type %1 is none of %2")
        .arg(peerValue(rawType), kAccountTypes.join(QStringLiteral(", ")));
}

} // namespace

// Values of one statement with the columns they belong to, so the query log can hide the password.
struct clsData::Bound {
    // The two lists run in parallel: entry i of one belongs to entry i of the other. add keeps
    // them in step, and code that reorders one must reorder the other the same way.
    QStringList names;
    QVariantList values;
    Bound& add(const QString& name, const QVariant& value)
    {
        names << name;
        values << value;
        return *this;
    }
    QString describe() const
    {
        QStringList parts;
        for (qsizetype i = 0; i < values.size(); ++i) {
            // The password is recognised by its column name alone, in any letter case, so a value
            // has to be added under its real name to be masked.
            const bool secret = names.at(i).compare(QLatin1String("PassWord"), Qt::CaseInsensitive) == 0;
            parts << names.at(i) + QLatin1Char('=') + (secret ? QStringLiteral("***") : shownValue(values.at(i)));
        }
        return parts.join(QStringLiteral(", "));
    }
};

clsData::clsData(const BalanceContext& context)
    : m_ctx(context)
{
}

void clsData::log(const QString& severity, const QString& text)
{
    // The log is optional; without one the message is dropped and the work goes on.
    if (m_ctx.log)
        m_ctx.log->addLogEntry(severity, text);
}

void clsData::run(Database& db, const QString& sql, const Bound& values, bool logged)
{
    db.exec(sql, values.values);
    // Written once the statement has returned, and only when both the caller and the logQueries
    // option ask for it. The values pass through describe, so the password does not reach the log.
    if (logged && m_ctx.options.logQueries)
        log(Severity::info(), values.values.isEmpty() ? sql : sql + QStringLiteral(" [") + values.describe() + ']');
}

QString clsData::localCafeId(Database& production)
{
    // The local cafe must also be active here, whereas CollectData looks for it without that
    // condition and goes on when there is none. If several rows match, the first one counts.
    const ResultTable local = production.query(
        QStringLiteral("SELECT CafeID FROM Tbl_NetworkCafes WHERE IsLocal = ? AND Active = ?"), {true, true});
    // Merge and application call this before they write anything, so a database without a local
    // cafe stops them with nothing changed.
    if (local.isEmpty())
        throw BalanceError(BalanceError::noLocalCafe, QStringLiteral("No Network Cafe(s) found in Database"));
    return local.value(0, 0).toString();
}

// ---- collection ----------------------------------------------------------------------------------------

QString clsData::CollectData(const QString& production, const QString& balanceFile, bool fullBalance)
{
    // The transfer file is placed in the folder of the balance file, not in a folder taken from
    // the context.
    const BalancePaths folder(QFileInfo(balanceFile).absolutePath());
    Database prod = Database::open(production);

    // The addresses come first, so every row enters the outbox already addressed.
    QStringList targets;
    const ResultTable peers = prod.query(
        QStringLiteral("SELECT CafeID FROM Tbl_NetworkCafes WHERE Active = ? AND IsLocal = ?"), {true, false});
    for (int r = 0; r < peers.rowCount(); ++r) {
        const QString id = peers.value(r, 0).toString();
        // The IDs are joined with semicolons, so one that fails the check must not get into the
        // list. Such a cafe is simply not addressed.
        if (isUsableCafeId(id))
            targets << id;
    }
    // Every row of this run gets the same list: active peers A1 and B2 give "A1;B2". Without peers
    // it is empty, and the next CleanUp removes the rows again.
    const QString targetList = targets.join(QLatin1Char(';'));

    const ResultTable local =
        prod.query(QStringLiteral("SELECT CafeID FROM Tbl_NetworkCafes WHERE IsLocal = ?"), {true});
    // Without a local cafe the collection still runs, and the result goes to a file with a fixed
    // name.
    const QString transfer = local.isEmpty() ? folder.file(BalanceFileNames::noLocalCafe())
                                             : folder.transferFile(local.value(0, 0).toString());

    const QString lock = lockClause(prod);
    {
        // Reading the marked rows and clearing their marks share one transaction. If copying into
        // the balance file fails, the marks are not cleared and the next run finds the rows again.
        Transaction productionTx(prod);
        // Marking the accounts is enough for a full run, because the second users query below
        // brings in the owner of each marked account. A user without an account still needs a mark
        // of its own.
        if (fullBalance)
            prod.exec(QStringLiteral("UPDATE Tbl_Accounts SET BalanceNext = ?"), {true});
        // Users marked themselves, then owners of marked accounts. The sets may overlap: a marked
        // user 7 with two marked accounts is copied three times, once from the first set and twice
        // from the second. applyAccount later picks one of these copies.
        const ResultTable users[] = {
            prod.query(QStringLiteral("SELECT * FROM Tbl_Users WHERE BalanceNext = ? ORDER BY ID") + lock, {true}),
            prod.query(QStringLiteral("SELECT Tbl_Users.* FROM Tbl_Users INNER JOIN Tbl_Accounts ON Tbl_Users.ID = "
                                      "Tbl_Accounts.UserID WHERE Tbl_Accounts.BalanceNext = ? ORDER BY Tbl_Accounts.ID")
                           + lock,
                       {true})};
        // Accounts marked themselves, then all accounts of marked users. The second set is needed
        // because BalanceProduction walks through accounts and reaches a user only as the owner of
        // one; a changed user sent without an account would never be applied.
        const ResultTable accounts[] = {
            prod.query(QStringLiteral("SELECT * FROM Tbl_Accounts WHERE BalanceNext = ? ORDER BY ID") + lock, {true}),
            prod.query(QStringLiteral("SELECT Tbl_Accounts.* FROM Tbl_Users INNER JOIN Tbl_Accounts ON Tbl_Users.ID = "
                                      "Tbl_Accounts.UserID WHERE Tbl_Users.BalanceNext = ? ORDER BY Tbl_Accounts.ID")
                           + lock,
                       {true})};

        {
            // The inner block closes the balance file before the marks are cleared and before the
            // snapshot at the end reads it.
            Database balance = openBalanceFile(balanceFile);
            Transaction balanceTx(balance);
            const auto copy = [&](BalanceTable table, const ResultTable& rows) {
                QStringList names;
                for (const ColumnDef& c : productionColumns(table))
                    names << c.name;
                // UpdateTargets is appended last here, and its value is appended last to each row
                // below; the two orders have to stay the same.
                const QString sql = insertStatement(tableName(table), names << QStringLiteral("UpdateTargets"));
                for (int r = 0; r < rows.rowCount(); ++r) {
                    QVariantList values;
                    for (const ColumnDef& c : productionColumns(table))
                        values << typedValue(c.kind, valueOf(rows, r, c.name));
                    values << targetList;
                    balance.exec(sql, values);
                }
            };
            for (const ResultTable& t : users)
                copy(BalanceTable::Users, t);
            for (const ResultTable& t : accounts)
                copy(BalanceTable::Accounts, t);
            // Committed before any production mark is cleared. A failure in between leaves rows
            // that are in the balance file and still marked, so they are sent twice instead of
            // being lost.
            balanceTx.commit();
        }

        // An optional hook at the moment when the rows are copied and their marks still stand,
        // which is where a change made by someone else matters.
        if (m_afterCopy)
            m_afterCopy();

        // Only the copied rows lose their marks, and only while nobody changed them since.
        const auto clear = [&](BalanceTable table, const ResultTable* sets, int count) {
            // A row can occur in both sets, or several times in one, and needs its mark cleared
            // only once.
            QSet<qint64> done;
            for (int s = 0; s < count; ++s) {
                const ResultTable& rows = sets[s];
                for (int r = 0; r < rows.rowCount(); ++r) {
                    const qint64 id = valueOf(rows, r, QStringLiteral("ID")).toLongLong();
                    if (done.contains(id))
                        continue;
                    done.insert(id);
                    const QVariant changed =
                        typedValue(ColumnKind::DateTime, valueOf(rows, r, QStringLiteral("DateLastModified")));
                    // The change time in the condition protects a later change: if a row was
                    // copied with 10:00:00 and now reads 10:00:05, the update matches nothing and
                    // the mark stays for the next run. A missing time needs its own statement,
                    // because in SQL "= NULL" is never true.
                    if (changed.isValid())
                        prod.exec(QStringLiteral("UPDATE %1 SET BalanceNext = ? WHERE ID = ? AND DateLastModified = ?")
                                      .arg(tableName(table)),
                                  {false, id, changed});
                    else
                        prod.exec(QStringLiteral("UPDATE %1 SET BalanceNext = ? WHERE ID = ? AND DateLastModified IS "
                                                 "NULL")
                                      .arg(tableName(table)),
                                  {false, id});
                }
            }
            for (int s = 0; s < count; ++s) {
                const ResultTable& rows = sets[s];
                for (int r = 0; r < rows.rowCount(); ++r) {
                    // The copy in the balance file carries the deletion to the peers, so the local
                    // row can go now. DeleteNext is tested again in the statement, which spares a
                    // row whose mark was withdrawn after it was read.
                    if (typedValue(ColumnKind::YesNo, valueOf(rows, r, QStringLiteral("DeleteNext"))).toBool())
                        prod.exec(QStringLiteral("DELETE FROM %1 WHERE ID = ? AND DeleteNext = ?").arg(tableName(table)),
                                  {valueOf(rows, r, QStringLiteral("ID")).toLongLong(), true});
                }
            }
        };
        // Accounts go before users, as in applyDeletions, because an account points to its user
        // through UserID.
        clear(BalanceTable::Accounts, accounts, 2);
        clear(BalanceTable::Users, users, 2);
        productionTx.commit();
    }
    prod.close();

    // Taken after both commits, so it includes the rows of this run. Rows of earlier runs that
    // CleanUp has not yet removed are still in the balance file and go out again with it.
    snapshotFile(balanceFile, transfer, transfer + QStringLiteral(".part"));
    return transfer;
}

// ---- merge ---------------------------------------------------------------------------------------------

void clsData::RebuildNetworkDatabase()
{
    // Replaces the file with an empty one, so everything merged before is gone. A failure does not
    // leave this method.
    try {
        removeDatabaseFile(m_ctx.paths.networkDatabase());
        createBalanceFile(m_ctx.paths.networkDatabase(), BalanceFileKind::Network);
    } catch (...) {
        // The following merge reports a missing network database.
    }
}

ReceivedRows clsData::MergeNetworkData(const QString& peerCafeId)
{
    // Checked first, because the ID becomes part of the path of the file opened below.
    requireUsableCafeId(peerCafeId);
    QString localId;
    {
        // Opened in a block of its own, so production is closed again before the peer's file is
        // read.
        Database prod = Database::open(m_ctx.productionDatabase);
        localId = localCafeId(prod);
    }
    PeerFile peer(m_ctx.paths.transferFile(peerCafeId));
    Database network = openBalanceFile(m_ctx.paths.networkDatabase());
    // One transaction covers both tables: if the second turns out to be unusable, the rows already
    // taken from the first do not stay either.
    Transaction tx(network);
    ReceivedRows received;
    // Names the file the highest IDs below belong to; CleanUp compares it before it trusts them.
    received.generation = peer.generation();
    for (const BalanceTable table : {BalanceTable::Users, BalanceTable::Accounts}) {
        qint64& taken = table == BalanceTable::Users ? received.users : received.accounts;
        std::optional<qint64> firstRefused;
        const ResultTable rows = peer.readTable(tableName(table));
        const QStringList columns = balanceColumns(BalanceFileKind::Balance, table);
        for (const QString& c : columns) {
            // All columns are checked before the first row of the table is read, so a wrong layout
            // fails the merge as a whole and is not mistaken for empty values.
            if (!hasColumn(rows, c))
                throw BalanceError(BalanceError::badPeerFile,
                                   QStringLiteral("The file %1 cannot be merged: the column %2 of %3 is missing")
                                       .arg(BalanceFileNames::transfer(peerCafeId), c, tableName(table)));
        }
        const QString sql = insertStatement(tableName(table), QStringList(columns) << QStringLiteral("SourceCafe"));
        const QDateTime now = Clock::current().now();
        for (int r = 0; r < rows.rowCount(); ++r) {
            const qint64 balanceId = valueOf(rows, r, QStringLiteral("BalanceID")).toLongLong();
            // Raised before the address check, so rows meant for other cafes count as seen too.
            // The result is the highest BalanceID looked at, not a number of rows.
            taken = std::max(taken, balanceId);
            const QString targets = valueOf(rows, r, QStringLiteral("UpdateTargets")).toString();
            if (!targetsContain(targets, localId))
                continue;
            // A malformed row stays out of the network database, so the local row stays as it is.
            QVariant accountType;
            const QString refusal = refusalOf(table, rows, r, now, &accountType);
            if (!refusal.isEmpty()) {
                const QString row = table == BalanceTable::Accounts
                    ? QStringLiteral("account %1").arg(peerValue(valueOf(rows, r, QStringLiteral("UserName"))))
                    : QStringLiteral("user %1").arg(peerValue(valueOf(rows, r, QStringLiteral("ID"))));
                log(Severity::error(),
                    QStringLiteral("Cafe %1 sent a row of %2 that was not applied: %3").arg(peerCafeId, row, refusal));
                // The lowest refused ID is kept and limits the mark below. With rows 10 to 13 and
                // 11 refused, taken goes from 13 down to 10, so 12 and 13 are offered again as
                // well although they were merged.
                firstRefused = std::min(firstRefused.value_or(balanceId), balanceId);
                continue;
            }
            QVariantList values;
            for (const ColumnDef& c : productionColumns(table)) {
                // accountType is set only for an accepted account, and it replaces the peer's
                // spelling. Other values are converted to the kind of their column.
                values << (accountType.isValid() && c.name == QLatin1String("AccountType")
                               ? accountType
                               : typedValue(c.kind, valueOf(rows, r, c.name)));
            }
            // These follow the production columns in the order balanceColumns lists them, and
            // SourceCafe comes last to match the name appended to the statement.
            values << targets << typedValue(ColumnKind::Whole, valueOf(rows, r, QStringLiteral("BalanceID")))
                   << peerCafeId;
            network.exec(sql, values);
        }
        // The peer offers a refused row again, in case this cafe takes it later (its clock set right).
        if (firstRefused)
            taken = std::min(taken, *firstRefused - 1);
    }
    tx.commit();
    return received;
}

// ---- application ---------------------------------------------------------------------------------------

void clsData::BalanceProduction(const QString& production, const QString& networkFile)
{
    Database prod = Database::open(production);
    const QString localId = localCafeId(prod);
    Database network = openBalanceFile(networkFile);
    // Has to run before the accounts are read: it also removes the rows marked for deletion from
    // the network database, and the loop below would otherwise insert a deleted account again.
    applyDeletions(prod, network);
    ChangeOrigins origins(localId, m_ctx.paths.balanceDatabase());
    m_origins = &origins;
    // origins lives on this stack frame, so the member must be reset on every way out, exceptions
    // included, or it would point to a destroyed object.
    const auto done = qScopeGuard([this] { m_origins = nullptr; });

    // Oldest change first: when several cafes sent the same account, the later change meets the
    // result of the earlier one. The further columns settle the order of equal times.
    const ResultTable all = network.query(
        QStringLiteral("SELECT * FROM Tbl_Accounts ORDER BY DateLastModified, ID, UserID, rowid"));
    QList<int> rows;
    for (int r = 0; r < all.rowCount(); ++r) {
        if (targetsContain(valueOf(all, r, QStringLiteral("UpdateTargets")).toString(), localId))
            rows << r;
    }
    // Bounded transactions: a failed batch is rolled back whole and ends the step; its rows come again.
    for (qsizetype start = 0; start < rows.size(); start += m_batchSize) {
        Transaction tx(prod);
        // The upper bound is cut at the end of the list: 250 rows with a batch size of 100 give 0
        // to 99, 100 to 199 and 200 to 249. The batch size must be above 0, or the outer loop
        // would not advance.
        for (qsizetype i = start; i < std::min<qsizetype>(rows.size(), start + m_batchSize); ++i)
            applyAccount(prod, network, all, rows.at(i));
        tx.commit();
        // Saved only after the commit, so the file does not record origins for rows of a batch
        // that was rolled back.
        origins.save();
    }
}

// Brings one network account and its owner into production. The account is looked up by UserName
// and RootCafe, since its ID differs from cafe to cafe. If it is unknown, owner and account are
// inserted; if it is known but its user is missing, the owner is inserted and linked; otherwise
// both are compared with the local rows. Of several copies of an owner the query takes the one
// changed last, undated ones coming last and the higher BalanceID deciding a tie.
void clsData::applyAccount(Database& prod, Database& network, const ResultTable& accounts, int row)
{
    const QVariant userName = typedValue(ColumnKind::Text, valueOf(accounts, row, QStringLiteral("UserName")));
    const QVariant rootCafe = typedValue(ColumnKind::Text, valueOf(accounts, row, QStringLiteral("RootCafe")));
    const ResultTable local = prod.query(
        QStringLiteral("SELECT * FROM Tbl_Accounts WHERE UserName = ? AND RootCafe = ?") + lockClause(prod),
        {userName, rootCafe});
    // Every cafe numbers its users from 1: the owner is the one of the same source cafe.
    const ResultTable owner = network.query(
        QStringLiteral("SELECT * FROM Tbl_Users WHERE ID = ? AND SourceCafe = ? "
                       "ORDER BY DateLastModified IS NULL, DateLastModified DESC, BalanceID DESC LIMIT 1"),
        {valueOf(accounts, row, QStringLiteral("UserID")).toLongLong(),
         valueOf(accounts, row, QStringLiteral("SourceCafe")).toString()});

    if (local.isEmpty()) {
        qint64 ownerId = 0;
        // The account is inserted even without an owner. It then carries UserID 0, and no origin
        // is noted for a user.
        if (owner.isEmpty())
            log(Severity::error(), QStringLiteral("The User could not be found"));
        else
            ownerId = insertUser(prod, owner, 0);
        const qint64 id = insertAccount(prod, accounts, row, ownerId);
        originTaken(BalanceTable::Accounts, id, accounts, row);
        if (ownerId != 0)
            originTaken(BalanceTable::Users, ownerId, owner, 0);
        return;
    }

    const qint64 localAccountId = valueOf(local, 0, QStringLiteral("ID")).toLongLong();
    // A NULL owner is looked up as 0, the number an account inserted without an owner carries.
    // User numbers start at 1, so neither finds a user, and the branch for a missing user repairs
    // the link once a peer sends the owner.
    const QVariant localOwnerId = valueOf(local, 0, QStringLiteral("UserID"));
    // Held like the account: a change the counter commits meanwhile must be the one compared, not written over.
    const ResultTable localUser = prod.query(QStringLiteral("SELECT * FROM Tbl_Users WHERE ID = ?") + lockClause(prod),
                                             {isNull(localOwnerId) ? QVariant(0) : localOwnerId});
    if (localUser.isEmpty()) {
        if (!owner.isEmpty()) {
            const qint64 newOwner = insertUser(prod, owner, 0);
            originTaken(BalanceTable::Users, newOwner, owner, 0);
            // Only the link is set. The account's change time stays as it was, so the comparison
            // at the end of this method is not affected.
            run(prod, QStringLiteral("UPDATE Tbl_Accounts SET UserID = ? WHERE ID = ?"),
                Bound().add(QStringLiteral("UserID"), newOwner).add(QStringLiteral("ID"), localAccountId), true);
        }
    } else if (owner.isEmpty()) {
        // The local user is left alone, and the account is still balanced below.
        log(Severity::error(), valueOf(local, 0, QStringLiteral("UserName")).toString() + QStringLiteral(" has no User Data"));
    } else {
        balanceThis(prod, owner, 0, localUser, 0, BalanceTable::Users);
    }
    // User and account are judged separately, each by its own change time, so one may take the
    // peer's values while the other keeps the local ones.
    balanceThis(prod, accounts, row, local, 0, BalanceTable::Accounts);
}

// Inserts a peer's user under a new local number and returns it; the peer's own ID is not copied,
// because it may belong to somebody else here.
qint64 clsData::insertUser(Database& prod, const ResultTable& user, int row)
{
    static const QStringList copied = {
        QStringLiteral("FirstName"), QStringLiteral("LastName"),    QStringLiteral("BirthDate"),
        QStringLiteral("Gender"),    QStringLiteral("Country"),     QStringLiteral("City"),
        QStringLiteral("Zip"),       QStringLiteral("Street"),      QStringLiteral("PhoneNumber"),
        QStringLiteral("MobileNumber"), QStringLiteral("EmailAddress"), QStringLiteral("HomePage")};
    Bound values;
    for (const QString& c : copied)
        values.add(c, typedValue(kindOf(BalanceTable::Users, c), valueOf(user, row, c)));
    // The creation time is this cafe's clock, while the change time stays the peer's, so later
    // comparisons see the true age of the data. BalanceNext is false, or the next collection would
    // send the row out again as a local change.
    values.add(QStringLiteral("DateCreated"), Clock::current().now())
        .add(QStringLiteral("DateLastModified"),
             typedValue(ColumnKind::DateTime, valueOf(user, row, QStringLiteral("DateLastModified"))))
        .add(QStringLiteral("BalanceNext"), false);
    const QString sql = insertStatement(QStringLiteral("Tbl_Users"), values.names);
    const qint64 id = prod.insert(sql, values.values);
    // Logged here and not through run, because run does not return the number of the new row.
    if (m_ctx.options.logQueries)
        log(Severity::info(), sql + QStringLiteral(" [") + values.describe() + ']');
    return id;
}

// Inserts a peer's account for the given local owner, where 0 stands for none, and returns its new
// local number. The incoming UserID is not used, since it counts in the other cafe's numbering.
qint64 clsData::insertAccount(Database& prod, const ResultTable& account, int row, qint64 ownerId)
{
    const auto in = [&](const QString& c) {
        return typedValue(kindOf(BalanceTable::Accounts, c), valueOf(account, row, c));
    };
    Bound values;
    values.add(QStringLiteral("UserID"), ownerId);
    for (const char* c : {"UserName", "RootCafe", "PassWord", "LastLogin", "LastComputer", "AllowPhoneCalls",
                          "AccountType", "CurrentRate", "AccountAmount"})
        values.add(QLatin1String(c), in(QLatin1String(c)));
    // A login in the other cafe is no login here, so the account starts logged out. An Enabled
    // without a value is stored as false.
    values.add(QStringLiteral("LoggedIn"), false)
        .add(QStringLiteral("DateCreated"), Clock::current().now())
        .add(QStringLiteral("DateExpiring"), in(QStringLiteral("DateExpiring")))
        .add(QStringLiteral("Enabled"), in(QStringLiteral("Enabled")).toBool())
        // The origin's change time: a later change there inside the same run must still count as newer.
        .add(QStringLiteral("DateLastModified"), in(QStringLiteral("DateLastModified")))
        .add(QStringLiteral("BalanceNext"), false);
    const QString sql = insertStatement(QStringLiteral("Tbl_Accounts"), values.names);
    const qint64 id = prod.insert(sql, values.values);
    if (m_ctx.options.logQueries)
        log(Severity::info(), sql + QStringLiteral(" [") + values.describe() + ']');
    return id;
}

// Notes which cafe's change, with which time, the local row now holds; incomingWinsTie is asked
// about the row later. Without m_origins nothing is recorded.
void clsData::originTaken(BalanceTable table, qint64 localId, const ResultTable& incoming, int row)
{
    if (m_origins)
        m_origins->taken(table, localId, valueOf(incoming, row, QStringLiteral("DateLastModified")),
                         valueOf(incoming, row, QStringLiteral("SourceCafe")).toString());
}

// The multiple-login rule. It returns an empty text when it does not apply; otherwise it extends
// the excluded columns, logs a warning and queues an alert. It writes nothing to the database
// itself; balanceThis does that.
QString clsData::ApplyLogic(const ResultTable& local, int localRow, const ResultTable& incoming, int incomingRow,
                            const QString& userName, QString& excludedColumns)
{
    if (!m_ctx.options.applyBalanceLogic)
        return {};
    const QString loggedIn = QStringLiteral("LoggedIn");
    const QString lastLogin = QStringLiteral("LastLogin");
    // Rows without the login columns cannot break the rule, so a table that lacks them passes
    // through here unchanged.
    if (!hasColumn(local, loggedIn) || !hasColumn(incoming, loggedIn) || !hasColumn(local, lastLogin)
        || !hasColumn(incoming, lastLogin))
        return {};
    const bool bothIn = typedValue(ColumnKind::YesNo, valueOf(local, localRow, loggedIn)).toBool()
                        && typedValue(ColumnKind::YesNo, valueOf(incoming, incomingRow, loggedIn)).toBool();
    const QDateTime localLogin = typedValue(ColumnKind::DateTime, valueOf(local, localRow, lastLogin)).toDateTime();
    const QDateTime incomingLogin =
        typedValue(ColumnKind::DateTime, valueOf(incoming, incomingRow, lastLogin)).toDateTime();
    // The rule hits the cafe with the later login. If the peer's login is 10:00:00 and the local
    // one 10:00:05, the difference is 5 and the local account is closed; the other cafe calculates
    // -5 and does nothing. Logins within the same second close neither.
    if (!bothIn || !localLogin.isValid() || !incomingLogin.isValid() || incomingLogin.secsTo(localLogin) < 1)
        return {};

    // balanceThis sets both columns itself when the rule applies. Without the exclusion the peer's
    // Enabled could appear in the same UPDATE a second time.
    excludedColumns += QStringLiteral(";LoggedIn;Enabled");
    log(Severity::warning(),
        QStringLiteral("User '$USERNAME$' has been logged out and disabled due to a multiple login in different cafes")
            .replace(QStringLiteral("$USERNAME$"), userName));
    // Only queued here; sendAlerts starts the command later. The warning above does not depend on
    // an alert queue being set.
    if (m_ctx.alerts) {
        m_ctx.alerts->addAlert(QStringLiteral("Der Benutzer '$USERNAME$' ist in mehreren Cafes gleichzeitig angemeldet."
                                              "\r\nDer Benutzer wurde in diesem Cafe abgemeldet und sein Account "
                                              "gesperrt.\r\nDiese Massnahme wurde aus Sicherheitstechnischen gründen "
                                              "ergriffen.")
                                   .replace(QStringLiteral("$USERNAME$"), userName));
    }
    // The caller tests this text only for being empty and does not put it into a statement; the
    // two values are bound there.
    return QStringLiteral(" LoggedIn=False,Enabled=False ");
}

// Compares an incoming row with its local counterpart and writes the differing columns in a single
// UPDATE. An incoming row that is not newer is ignored unless the login rule applied.
void clsData::balanceThis(Database& prod, const ResultTable& incoming, int incomingRow, const ResultTable& local,
                          int localRow, BalanceTable table)
{
    const QString userName = valueOf(local, localRow, QStringLiteral("UserName")).toString();
    QString excluded = kExcludedColumns;
    // Asked before the change times are compared, because the rule can apply while the local row
    // is the newer one.
    const bool fired = !ApplyLogic(local, localRow, incoming, incomingRow, userName, excluded).isEmpty();

    const QDateTime incomingChange =
        typedValue(ColumnKind::DateTime, valueOf(incoming, incomingRow, QStringLiteral("DateLastModified"))).toDateTime();
    const QDateTime localChange =
        typedValue(ColumnKind::DateTime, valueOf(local, localRow, QStringLiteral("DateLastModified"))).toDateTime();
    // Changes of the same second: the cafe whose CafeID sorts first wins, in every cafe alike.
    const qint64 seconds = localChange.secsTo(incomingChange);
    // Whole seconds decide: local 10:00:00 against incoming 10:00:01 gives 1 and the peer's row is
    // newer, -1 leaves it older, and 0 goes to the tie rule. Without a valid time on both sides,
    // or without origins in a tie, the local row counts as the current one.
    const bool newer = incomingChange.isValid() && localChange.isValid()
                       && (seconds >= 1
                           || (seconds == 0 && m_origins
                               && m_origins->incomingWinsTie(table, local, localRow,
                                                             valueOf(incoming, incomingRow, QStringLiteral("SourceCafe"))
                                                                 .toString())));
    if (!newer && !fired)
        return;
    if (newer)
        originTaken(table, valueOf(local, localRow, QStringLiteral("ID")).toLongLong(), incoming, incomingRow);

    Bound assignments;
    for (const ColumnDef& c : productionColumns(table)) {
        // Only columns known to both rows are compared. DateLastModified is not excluded, so the
        // peer's change time arrives together with its values.
        if (excluded.contains(c.name) || !hasColumn(incoming, c.name) || !hasColumn(local, c.name))
            continue;
        const QVariant in = valueOf(incoming, incomingRow, c.name);
        const QVariant here = valueOf(local, localRow, c.name);
        // Equal values are skipped only when both sides hold one. With a NULL on either side the
        // column is assigned, so a field the peer has emptied is emptied here too.
        if (!isNull(in) && !isNull(here) && sameValue(c.kind, in, here))
            continue;
        assignments.add(c.name, typedValue(c.kind, in));
    }
    // Changes only the order in which the statement and the log name the columns. Both lists have
    // to be turned, or values would land in the wrong columns.
    std::reverse(assignments.names.begin(), assignments.names.end());
    std::reverse(assignments.values.begin(), assignments.values.end());
    if (fired)
        assignments.add(QStringLiteral("LoggedIn"), false).add(QStringLiteral("Enabled"), false);
    if (assignments.names.isEmpty())
        return;
    // The SET list is built before the ID is added below. The ID belongs to the WHERE clause, so
    // it must be the last value and must not appear among the assignments.
    QStringList set;
    for (const QString& name : assignments.names)
        set << name + QStringLiteral(" = ?");
    assignments.add(QStringLiteral("ID"), valueOf(local, localRow, QStringLiteral("ID")).toLongLong());
    run(prod,
        QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(tableName(table), set.join(QStringLiteral(", "))),
        assignments, true);
}

// Runs the deletions alone, for a caller that does not want the other changes applied;
// BalanceProduction performs the same step itself.
void clsData::BalanceDeleteNext(const QString& production, const QString& networkFile)
{
    Database prod = Database::open(production);
    Database network = openBalanceFile(networkFile);
    applyDeletions(prod, network);
}

void clsData::applyDeletions(Database& prod, Database& network)
{
    // The owner of a network row is the user of the same source cafe; accounts without owner count too.
    const ResultTable accounts = network.query(QStringLiteral(
        "SELECT a.UserName, a.RootCafe, a.DeleteNext AS AccountDelete, u.DeleteNext AS UserDelete "
        "FROM Tbl_Accounts a LEFT JOIN Tbl_Users u ON u.rowid = (SELECT u2.rowid FROM Tbl_Users u2 "
        "WHERE u2.ID = a.UserID AND u2.SourceCafe = a.SourceCafe "
        "ORDER BY u2.DateLastModified IS NULL, u2.DateLastModified DESC, u2.BalanceID DESC LIMIT 1) "
        "WHERE a.DeleteNext = ? ORDER BY a.rowid"),
        {true});
    // Reaches users marked for deletion through their accounts, whether or not those are marked.
    // Both queries return the same four columns in the same order, because apply reads them by
    // position.
    const ResultTable users = network.query(
        QStringLiteral("SELECT a.UserName, a.RootCafe, a.DeleteNext AS AccountDelete, u.DeleteNext AS UserDelete "
                       "FROM Tbl_Users u INNER JOIN Tbl_Accounts a ON a.UserID = u.ID AND a.SourceCafe = u.SourceCafe "
                       "WHERE u.DeleteNext = ? ORDER BY u.rowid, a.rowid"),
        {true});
    {
        Transaction tx(prod);
        const auto apply = [&](const ResultTable& rows, bool logged) {
            for (int r = 0; r < rows.rowCount(); ++r) {
                const ResultTable local = prod.query(
                    QStringLiteral("SELECT ID, UserID FROM Tbl_Accounts WHERE UserName = ? AND RootCafe = ?"),
                    {typedValue(ColumnKind::Text, rows.value(r, 0)), typedValue(ColumnKind::Text, rows.value(r, 1))});
                // The account was never here, or an earlier row of this run has already deleted
                // it. That is normal, since one account can be found by both queries.
                if (local.isEmpty())
                    continue;
                if (typedValue(ColumnKind::YesNo, rows.value(r, 2)).toBool()) {
                    // The accounts are chosen by a condition on their table, so this has to happen
                    // while the row still exists.
                    engine::keepSessionMarksOfAccounts(prod, QStringLiteral("ID = ?"), {local.value(0, 0)});
                    run(prod, QStringLiteral("DELETE FROM Tbl_Accounts WHERE ID = ?"),
                        Bound().add(QStringLiteral("ID"), local.value(0, 0).toLongLong()), logged);
                }
                // The user's number was read together with the account above, so it is still known
                // after the account has been deleted. For an account without an owner the LEFT
                // JOIN gives NULL, which counts as no.
                if (typedValue(ColumnKind::YesNo, rows.value(r, 3)).toBool())
                    run(prod, QStringLiteral("DELETE FROM Tbl_Users WHERE ID = ?"),
                        Bound().add(QStringLiteral("ID"), local.value(0, 1).toLongLong()), logged);
            }
        };
        // The second pass works without query logging.
        apply(accounts, true);
        apply(users, false);
        tx.commit();
    }
    // Cleared only after production has committed. If this part fails, the marks are still there
    // and the next call goes through them again, skipping accounts that are already gone.
    Transaction tx(network);
    network.exec(QStringLiteral("DELETE FROM Tbl_Accounts WHERE DeleteNext = ?"), {true});
    network.exec(QStringLiteral("DELETE FROM Tbl_Users WHERE DeleteNext = ?"), {true});
    tx.commit();
}

// Stamps the given rows with the current time, which makes them the newest version in a later
// comparison.
void clsData::setDateLastmodified(const QStringList& ids, const QString& locator, const QString& targetType,
                                  const QString& objectType)
{
    BalanceTable table;
    const QString name = usersOrAccounts(objectType, &table);
    // Both words must match exactly, and the check comes before any database is opened.
    if (name.isEmpty() || (targetType != QLatin1String("Production DB") && targetType != QLatin1String("Balance DB")))
        throw BalanceError(BalanceError::badArgument, QStringLiteral("This operation is not possible in current context"));
    const bool balanceDb = targetType == QLatin1String("Balance DB");
    QList<qint64> numbers;
    for (const QString& id : ids) {
        bool ok = false;
        // All numbers are read before the database is opened, so one bad entry changes nothing. "
        // 12 " is accepted as 12, while "12a" throws.
        const qint64 n = id.trimmed().toLongLong(&ok);
        if (!ok)
            throw BalanceError(BalanceError::badArgument, QStringLiteral("'%1' is not a row number").arg(id));
        numbers << n;
    }
    Database db = balanceDb ? openBalanceFile(locator) : Database::open(locator);
    Transaction tx(db);
    // A balance file can hold several copies of the same production row, so its rows are addressed
    // by BalanceID; in production the ID is enough.
    const QString sql = QStringLiteral("UPDATE %1 SET DateLastModified = ? WHERE %2 = ?")
                            .arg(name, balanceDb ? QStringLiteral("BalanceID") : QStringLiteral("ID"));
    const QDateTime now = Clock::current().now();
    for (const qint64 n : numbers)
        db.exec(sql, {now, n});
    tx.commit();
}

// ---- clean-up ------------------------------------------------------------------------------------------

void clsData::CleanUp(const QString& balanceFile, const QString& cafeId, const std::optional<ReceivedRows>& received)
{
    Database db = openBalanceFile(balanceFile);
    Transaction tx(db);
    // The mark of an earlier file: the peer stays on the lists. A file with a generation hands out its IDs above
    // those of the file before it only by the seconds between them, so a mark that names no file may lie among its
    // IDs though it was made on the earlier one: it clears nothing here. Kept rows are only sent again.
    const qint64 generation = fileGeneration(db);
    // Without a received mark nothing counts as an earlier file, and the cafe is taken off every
    // row.
    const bool earlierFile = received && received->generation != generation;
    for (const BalanceTable table : {BalanceTable::Accounts, BalanceTable::Users}) {
        if (earlierFile)
            break;
        // The highest BalanceID to clear for this table; without a mark the limit lies above any
        // ID. For a file without a generation the mark is checked against SQLite's record of the
        // highest ID handed out: a mark of 120 against 80 is skipped, one of 80 is used.
        const qint64 upTo = !received                        ? std::numeric_limits<qint64>::max()
                            : table == BalanceTable::Accounts ? received->accounts
                                                              : received->users;
        // A file from before generations: a mark beyond every ID it handed out was made on an earlier file.
        if (received && received->generation == 0
            && upTo > db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {tableName(table)})
                          .toLongLong())
            continue;
        const ResultTable rows = db.query(
            QStringLiteral("SELECT BalanceID, UpdateTargets FROM %1 WHERE BalanceID <= ? ORDER BY BalanceID")
                .arg(tableName(table)),
            {upTo});
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString targets = rows.value(r, 1).toString();
            // Only the named cafe is taken off, so the row stays for the others: "A1;B2" keeps B2
            // when A1 is done. Rows that do not name the cafe are not written.
            if (targetsContain(targets, cafeId))
                db.exec(QStringLiteral("UPDATE %1 SET UpdateTargets = ? WHERE BalanceID = ?").arg(tableName(table)),
                        {removeFromTargetList(targets, cafeId), rows.value(r, 0)});
        }
    }
    // Runs even when the mark was ignored, so rows collected while there was no peer to address go
    // away here too.
    for (const BalanceTable table : {BalanceTable::Accounts, BalanceTable::Users})
        db.exec(QStringLiteral("DELETE FROM %1 WHERE UpdateTargets = '' OR UpdateTargets IS NULL").arg(tableName(table)));
    tx.commit();
}

void clsData::compactBalanceDatabase(const QString& file)
{
    const BalancePaths folder(QFileInfo(file).absolutePath());
    // Source and target are the same file, so a third path in the same folder is needed for the
    // work in between.
    snapshotFile(file, file, folder.file(BalanceFileNames::temp()));
}

// Drops the marks without copying anything. The changes they stood for are not collected unless
// the rows are marked again, for instance by a full balance.
void clsData::ClearProductionBalanceFlags(const QString& production)
{
    Database db = Database::open(production);
    Transaction tx(db);
    db.exec(QStringLiteral("UPDATE Tbl_Users SET BalanceNext = ?"), {false});
    db.exec(QStringLiteral("UPDATE Tbl_Accounts SET BalanceNext = ?"), {false});
    tx.commit();
}

// Empties the tables and keeps the file. SQLite does not reset its sequence on such a delete, so
// new rows continue above the old BalanceIDs and do not fall under marks made earlier.
void clsData::deleteBalanceData(const QString& balanceFile)
{
    Database db = openBalanceFile(balanceFile);
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM Tbl_Users"));
    db.exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
    tx.commit();
}

// ---- readers and formatters ----------------------------------------------------------------------------

ResultTable clsData::getProductionData(const QString& production, const QString& objectType)
{
    BalanceTable table;
    const QString name = usersOrAccounts(objectType, &table);
    // An unknown word gives an empty result without opening the database. The cafes are the one
    // list returned whole; users and accounts are limited to marked rows.
    if (name.isEmpty() && objectType != QLatin1String("Network Cafes"))
        return {};
    Database db = Database::open(production);
    if (name.isEmpty())
        return db.query(QStringLiteral("SELECT * FROM Tbl_NetworkCafes"));
    return db.query(QStringLiteral("SELECT * FROM %1 WHERE BalanceNext = ? ORDER BY DateLastModified ASC").arg(name),
                    {true});
}

// Returns all rows of the table, oldest change first, as there is no mark to filter by in a
// balance file. An unknown word gives an empty result.
ResultTable clsData::getBalanceData(const QString& balanceFile, const QString& objectType)
{
    BalanceTable table;
    const QString name = usersOrAccounts(objectType, &table);
    if (name.isEmpty())
        return {};
    Database db = openBalanceFile(balanceFile);
    return db.query(QStringLiteral("SELECT * FROM %1 ORDER BY DateLastModified ASC").arg(name));
}

// Everything except NULL is quoted, numbers included, and NULL becomes the bare word.
QString clsData::ConvertToNullString(const QVariant& value)
{
    if (isNull(value))
        return QStringLiteral("Null");
    return QLatin1Char('\'') + Regional::valueText(value) + QLatin1Char('\'');
}

// Writes the month first and without leading zeros: 5 March 2024, 09:07:00 becomes "3/5/2024
// 9:7:0". Text that does not read as a date is returned unchanged, so the caller gets no sign of
// the failure.
QString clsData::CreateDBDateTime(const QString& text)
{
    bool ok = false;
    const QDateTime t = Regional::parseDateTime(text, &ok);
    if (!ok || !t.isValid())
        return text;
    return QStringLiteral("%1/%2/%3 %4:%5:%6")
        .arg(t.date().month())
        .arg(t.date().day())
        .arg(t.date().year())
        .arg(t.time().hour())
        .arg(t.time().minute())
        .arg(t.time().second());
}

} // namespace cafe::balance
