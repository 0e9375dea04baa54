// Operations of computers, programs, advertising pages, telephone prefixes, logs and the cafe.

#include "enginecore/EngineSupport.h"
#include "enginecore/SessionSupport.h"
#include "schema/NameKeys.h"
#include "enginecore/SharedReads.h"
#include "enginecore/WorkstationSession.h"
#include "enginecore/WriteKeys.h"
#include "engine/clsDataAccess.h"

#include "common/ConversionError.h"
#include "common/RecordString.h"
#include "common/Regional.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>
#include <vector>

namespace cafe::KolmDataEngine {

using namespace cafe::engine;

namespace {

// Text given for a cafe identity or a call destination that the database doesn't hold.
// getCafeNetworkInfo uses it when there is no local cafe row, getPriceForPhonePrefix when the
// matching prefix has a NULL description.
const QString NotAvailable = QStringLiteral("N/A");

QStringList records(Database& db, const QString& sql, const QVariantList& params = {})
{
    return recordsRead(db, sql, params);
}

// The rows of each run of one key (keys in order) put by their IDs, lowest first.
void tiesByID(ResultTable& table, const std::vector<qint64>& keys, std::vector<int>& order, int idColumn)
{
    // The vector order holds row numbers of the still unmoved table, and keys is indexed by those
    // same row numbers, so this must run before reorderRows. The vector run is declared outside
    // the loop so that its storage is reused from one group of ties to the next.
    std::vector<std::pair<qint64, int>> run;
    for (std::size_t start = 0; start < order.size();) {
        std::size_t end = start + 1;
        // Compares each row with the first of its run, so end stops one past the last row of the
        // same key. This finds whole groups only because equal keys already stand next to each
        // other.
        while (end < order.size() && keys[std::size_t(order[end])] == keys[std::size_t(order[start])])
            ++end;
        // A run of one row is already in place, and its ID is never read from the table.
        if (end - start > 1) {
            run.clear();
            for (std::size_t i = start; i < end; ++i)
                run.emplace_back(table.value(order[i], idColumn).toLongLong(), order[i]);
            // Pairs compare by ID first and by row number second. If rows 4, 1 and 7 share a time
            // and have the IDs 30, 12 and 25, the pairs sort to 12, 25, 30 and the run becomes 1,
            // 7, 4.
            std::sort(run.begin(), run.end());
            for (std::size_t i = start; i < end; ++i)
                order[i] = run[i - start].second;
        }
        start = end;
    }
}

// The rows put in the order of `ORDER BY <column> DESC NULLS LAST, ID` on a date-time column: newest first, the
// rows of one time by their IDs, as SQLite lists them.
void newestFirst(ResultTable& table, int column, int idColumn)
{
    // A long read's rows stay texts until shown.
    constexpr qint64 none = std::numeric_limits<qint64>::min();
    // One key per table row, a later time having the larger key. A row without a time gets none,
    // the smallest qint64, which puts it behind every dated row when the keys are sorted
    // downwards.
    const std::vector<qint64> keys = table.wallClockOrders(column, none);
    const std::size_t rows = keys.size();
    std::vector<int> order(rows);
    // Starts as the identity, 0, 1, 2 and so on. From here only these row numbers are moved; the
    // table itself is rearranged once, at the end.
    std::iota(order.begin(), order.end(), 0);
    // For a short log a plain comparison sort does the work and the counting passes below are
    // skipped. Rows without a time need no special case here, because their key is the smallest
    // and the comparison puts larger keys first.
    if (rows < 256) {
        std::stable_sort(order.begin(), order.end(),
            [&](int a, int b) { return keys[std::size_t(a)] > keys[std::size_t(b)]; });
        tiesByID(table, keys, order, idColumn);
        table.reorderRows(order);
        return;
    }
    // A long log is put in order by the digits of each row's age behind the newest, lowest digit first, each pass
    // keeping the order of the one before (a sort by comparisons took an eighth of the read); the rows
    // without a time after them as they came.
    std::vector<int> undated;
    // The identity order isn't needed on this path. The vector is refilled with the dated rows
    // only, since a row without a time has no age to take digits from.
    order.clear();
    // Both bounds start at the opposite end of the range, so the first dated row replaces them
    // both. If no row has a time they keep these values, and the check for an empty order below
    // prevents a subtraction of one from the other.
    qint64 newest = none;
    qint64 oldest = std::numeric_limits<qint64>::max();
    for (std::size_t row = 0; row < rows; ++row) {
        const qint64 key = keys[row];
        if (key == none) {
            undated.push_back(int(row));
            continue;
        }
        order.push_back(int(row));
        newest = std::max(newest, key);
        oldest = std::min(oldest, key);
    }
    // The newest row has age 0, so sorting ages upwards lists the newest first. The subtraction is
    // made on unsigned values because the distance between two qint64 keys can exceed what a
    // qint64 holds, and signed overflow is undefined.
    const auto age = [&](int row) { return quint64(newest) - quint64(keys[std::size_t(row)]); };
    // The number of binary digits in the largest age, which is all the passes have to cover. It is
    // 0 when no row is dated or when all dated rows have the same time; then no pass runs and
    // tiesByID alone decides the order.
    const int bits = order.empty() ? 0 : int(std::bit_width(quint64(newest) - quint64(oldest)));
    constexpr int kMostDigitBits = 11;
    // Rounds up to the fewest passes with digits of at most 11 bits, then spreads the bits evenly
    // over them. For 25 bits, (25 + 10) / 11 gives 3 passes and (25 + 2) / 3 gives 9 bits each, so
    // 512 counters serve a pass instead of 2048. With 12 bits it is 2 passes of 6 bits.
    const int passes = (bits + kMostDigitBits - 1) / kMostDigitBits;
    // With no passes there is nothing to divide by; the width of 1 only keeps the mask and the
    // counter table well formed. It must not be 0 either, as it is also the step of the loop
    // below.
    const int digitBits = passes == 0 ? 1 : (bits + passes - 1) / passes;
    const quint64 digitMask = (quint64(1) << digitBits) - 1;
    std::vector<int> sorted(order.size());
    // One slot for each digit value and one more, because the counts are stored one place above
    // their digit. With 9-bit digits the mask is 511 and the table has 513 slots.
    std::vector<int> starts(std::size_t(digitMask) + 2);
    // Each pass sorts by one digit and must leave rows of equal digit as they stand, or the work
    // of the lower digits is lost. With 9-bit digits the age 513 has the digits 1 and 1 (low,
    // high) and the age 2 has 2 and 0: the first pass puts 513 ahead, the second puts 2 ahead, and
    // the result is 2, 513, newest first.
    for (int shift = 0; shift < bits; shift += digitBits) {
        std::fill(starts.begin(), starts.end(), 0);
        for (const int row : order)
            ++starts[std::size_t((age(row) >> shift) & digitMask) + 1];
        // Turns the counts into the first target position of each digit. For three rows with the
        // digits 2, 0, 2 the counts 0, 1, 0, 2 become 0, 1, 1, 3: digit 0 begins at position 0 and
        // digit 2 at position 1.
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        // Walks the rows in their present order and moves the start of the digit on by one after
        // each, so the first row of a digit lands first. This forward walk is what keeps the order
        // of the pass before.
        for (const int row : order)
            sorted[std::size_t(starts[std::size_t((age(row) >> shift) & digitMask)]++)] = row;
        // The result of this pass becomes the input of the next, and the old order becomes scratch
        // space. After the last pass the sorted rows are therefore in order, whatever the number
        // of passes.
        order.swap(sorted);
    }
    // The rows without a time share the key none and so form one run at the end, which tiesByID
    // then puts in the order of their IDs like any other tie.
    order.insert(order.end(), undated.begin(), undated.end());
    // Ties are few in a real log: only their IDs are read.
    tiesByID(table, keys, order, idColumn);
    // The only move of the table's rows, made after tiesByID because that still reads the IDs by
    // the old row numbers.
    table.reorderRows(order);
}

// Raises the given error when the query finds a row.
void refuseIfFound(Database& db, ErrNumber error, const QString& sql, const QVariantList& params)
{
    // Only the presence of a row counts, not its values. To keep its answer true until the
    // following write, a caller takes lockAgainstWriters on the table first and does the check and
    // the write under that same lock.
    if (!db.query(sql, params).isEmpty())
        raise(error);
}

// Prices arrive as the employee typed them, in the host's regional number form.
double priceFromText(const QString& text, const char* column)
{
    // Text that isn't a number raises ConversionError with the text as typed, so it never becomes
    // a price of 0. A number that parses must still pass requireAmount, which is told the column
    // it is meant for.
    bool ok = false;
    const double value = Regional::parseNumber(text, &ok);
    if (!ok)
        throw ConversionError(text);
    session::requireAmount(value, column);
    return value;
}


// One statement per slice keeps within the backends' limits on bound values; all slices commit together.
// A date-time text of the workstation, as its regional form writes it.
QDateTime dateTimeFromText(const QString& text)
{
    // A text that can't be read raises ConversionError instead of handing on an invalid date.
    // WriteIpCallLog passes this conversion to writeCallLog for the start and end of a call.
    bool ok = false;
    const QDateTime value = Regional::parseDateTime(text, &ok);
    if (!ok)
        throw ConversionError(text);
    return value;
}

} // namespace

// ---- Cafe identity, languages, cafe information, report programs ------------------------------------------

void clsDataAccess::getNetworkCafes(const QString& DatabaseName, ResultTable& Recordset)
{
    withDatabase(DatabaseName, [&](Database& db) {
        fillRecordset(Recordset, RecordsetRule::Keep, [&] { return shared::networkCafes(db); });
    });
}

QStringList clsDataAccess::getAvailableLanguages(const QString& DatabaseName)
{
    return withDatabase(DatabaseName, [&](Database& db) { return shared::availableLanguages(db); });
}

QStringList clsDataAccess::getLanguage(const QString& DatabaseName, const QString& LanguageDef)
{
    return withDatabase(DatabaseName, [&](Database& db) { return shared::language(db, LanguageDef); });
}

QString clsDataAccess::getCafeNetworkInfo(const QString& DatabaseName, QString& CafeID, QString& CafeLongName)
{
    // An unreachable database raises: the caller writes CafeID into new accounts and must not get "N/A" by
    // accident. A database without a local row is answered with "N/A".
    withDatabase(DatabaseName, [&](Database& db) {
        // The row marked as local describes this cafe itself. Only the first row found is used.
        const ResultTable t = db.query(
            QStringLiteral("SELECT CafeID, CafeLongName FROM Tbl_NetworkCafes WHERE IsLocal = ?"), {true});
        // Both outputs are set together, so a caller never keeps one old value beside one "N/A".
        // This differs from a row that exists with a NULL column, where the old value of that
        // output stays.
        if (t.isEmpty()) {
            CafeID = NotAvailable;
            CafeLongName = NotAvailable;
            return;
        }
        // A NULL column leaves the caller's value.
        if (const QVariant id = t.value(0, 0); !id.isNull())
            CafeID = Regional::valueText(id);
        if (const QVariant name = t.value(0, 1); !name.isNull())
            CafeLongName = Regional::valueText(name);
    });
    // The answer travels in CafeID and CafeLongName; the returned string carries nothing on any
    // path.
    return QString();
}

QStringList clsDataAccess::getCafeInformation(const QString& DatabaseName, int SecurityLevel)
{
    return guardedRead(QStringLiteral("ReadGeneralInformation"), SecurityLevel, DatabaseName, [&](Database& db) {
        // The address is read as Street, Zip, City, Country, while createGeneralInformationAs
        // takes Country, City, ZIP, Street. Code that hands a record read here back to that method
        // has to match the fields by meaning, not by position.
        return records(db, QStringLiteral("SELECT ID, CafeName, OwnerName, OpeningTimeStart, OpeningTimeEnd, Street, "
                                          "Zip, City, Country, PhoneNumber, FaxNumber, EmailAddress, HomePage, "
                                          "TaxText1, TaxText2, TaxText3, TaxText4 FROM Tbl_CafeInformation "
                                          "ORDER BY ID"));
    });
}

QStringList clsDataAccess::getReportingPackages(const QString& DatabaseName, int SecurityLevel)
{
    // Reading the list needs the same right, LoadReportingPackage, as replacing it in
    // createReportingPackagesAs.
    return guardedRead(QStringLiteral("LoadReportingPackage"), SecurityLevel, DatabaseName, [&](Database& db) {
        // NULLS FIRST is spelled out because the backends differ: in ascending order SQLite puts
        // NULLs first by default and PostgreSQL puts them last. The other ascending lists here do
        // the same, so both databases give the same order.
        return records(db, QStringLiteral("SELECT ID, PackageName, PackageExeFile FROM Tbl_ReportingPackages "
                                          "ORDER BY PackageExeFile ASC NULLS FIRST"));
    });
}

void clsDataAccess::createGeneralInformationAs(int SecurityLevelWrite, const QString& DatabaseName,
    const QString& CafeName, const QString& OwnerName, const QString& OpeningTimeStart,
    const QString& OpeningTimeEnd, const QString& Country, const QString& City, const QString& ZIP,
    const QString& Street, const QString& PhoneNumber, const QString& FaxNumber, const QString& EmailAddress,
    const QString& HomePage, const QString& TaxText1, const QString& TaxText2, const QString& TaxText3,
    const QString& TaxText4)
{
    guardedWrite(QStringLiteral("EditGeneralInformation"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        // Every text is checked against its column before the transaction begins, so an overlong
        // one is refused while the stored row is still untouched.
        session::requireTextFits("Tbl_CafeInformation",
            {{"CafeName", CafeName}, {"OwnerName", OwnerName}, {"OpeningTimeStart", OpeningTimeStart},
                {"OpeningTimeEnd", OpeningTimeEnd}, {"Country", Country}, {"City", City}, {"Zip", ZIP},
                {"Street", Street}, {"PhoneNumber", PhoneNumber}, {"FaxNumber", FaxNumber},
                {"EmailAddress", EmailAddress}, {"HomePage", HomePage}, {"TaxText1", TaxText1},
                {"TaxText2", TaxText2}, {"TaxText3", TaxText3}, {"TaxText4", TaxText4}});
        // Replaced as a whole: a failed insert keeps the old row.
        Transaction tx(db);
        // Has no WHERE: the table is treated as holding one description of the cafe, and whatever
        // rows it has are replaced by the one inserted next.
        db.exec(QStringLiteral("DELETE FROM Tbl_CafeInformation"));
        // The sixteen columns, placeholders and values correspond by position only. A column added
        // or moved in one list has to be added or moved in the others, and also in the length
        // check above.
        db.exec(QStringLiteral("INSERT INTO Tbl_CafeInformation (CafeName, OwnerName, OpeningTimeStart, "
                               "OpeningTimeEnd, Country, City, Zip, Street, PhoneNumber, FaxNumber, EmailAddress, "
                               "HomePage, TaxText1, TaxText2, TaxText3, TaxText4) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {CafeName, OwnerName, OpeningTimeStart, OpeningTimeEnd, Country, City, ZIP, Street, PhoneNumber,
                FaxNumber, EmailAddress, HomePage, TaxText1, TaxText2, TaxText3, TaxText4});
        // Makes the delete and the insert visible together. Leaving the block by an exception
        // before this point drops both.
        tx.commit();
    });
}

void clsDataAccess::createReportingPackagesAs(int SecurityLevelWrite, const QString& DatabaseName,
    const QStringList& Packages)
{
    guardedWrite(QStringLiteral("LoadReportingPackage"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        // All names are checked before the first row is deleted, so one overlong name refuses the
        // whole list.
        for (const QString& package : Packages)
            session::requireTextFits("Tbl_ReportingPackages", {{"PackageName", package}, {"PackageExeFile", package}});
        Transaction tx(db);
        // The given list replaces the stored one rather than adding to it. An empty list therefore
        // leaves the table empty.
        db.exec(QStringLiteral("DELETE FROM Tbl_ReportingPackages"));
        // Each entry is a single text that is stored twice, as the package's name and as its
        // program file.
        for (const QString& package : Packages)
            db.exec(QStringLiteral("INSERT INTO Tbl_ReportingPackages (PackageName, PackageExeFile) VALUES (?, ?)"),
                {package, package});
        tx.commit();
    });
}

// ---- Computers ----------------------------------------------------------------------------------------------

namespace {

// A computer's record: the staff's switch (Enabled) and, after it, whether the workstation says itself that it is
// out of order, by any of its words.
const QString computerFields = QStringLiteral(
    "ID, ComputerName, Processor, Clock, RAM, HD, Enabled, "
    "CASE WHEN ClientOutOfOrder OR SeatOutOfOrder THEN 'True' ELSE 'False' END AS OutOfOrder");

} // namespace

QStringList clsDataAccess::GetComputers(const QString& DatabaseName, int SecurityLevel)
{
    return guardedRead(QStringLiteral("ReadComputer"), SecurityLevel, DatabaseName, [&](Database& db) {
        return records(db, QStringLiteral("SELECT ") + computerFields
                + QStringLiteral(" FROM Tbl_Computer ORDER BY ComputerName ASC NULLS FIRST"));
    });
}

QStringList clsDataAccess::getComputerByID(const QString& DatabaseName, int SecurityLevel, int ComputerID)
{
    return guardedRead(QStringLiteral("ReadComputer"), SecurityLevel, DatabaseName, [&](Database& db) {
        // Gives no record, rather than an error, when no computer has this ID. The fields are
        // those of GetComputers, since both build on computerFields.
        return records(db,
            QStringLiteral("SELECT ") + computerFields
                + QStringLiteral(" FROM Tbl_Computer WHERE ID = ? ORDER BY ComputerName ASC NULLS FIRST"),
            {ComputerID});
    });
}

QStringList clsDataAccess::getComputersByComputerName(const QString& DatabaseName, const QString& ComputerName)
{
    // The caller's text stays a pattern: % and _ keep their wildcard meaning.
    return withDatabase(DatabaseName, [&](Database& db) {
        // The added % makes this a search by the beginning of the name: "PC1" is looked up as
        // "PC1%", which covers PC1, PC10 and PC12, and an empty name covers every named computer.
        // The condition and its bound values come as a pair and must be used together.
        const keys::Match name = keys::computerNameLike(db, ComputerName + QLatin1Char('%'));
        return records(db,
            QStringLiteral("SELECT ID, ComputerName, Processor, Clock, RAM, HD FROM Tbl_Computer WHERE ") + name.sql
                + QStringLiteral(" ORDER BY ComputerName ASC NULLS FIRST"),
            name.values);
    });
}

int clsDataAccess::countComputers(const QString& DatabaseName)
{
    // The database is opened inside the wrapped block, so a failure to open it is reported as
    // ERR_ACCOUNT_COUNT_FAILED too, just like a failed count.
    return ownErrorOnFailure(Err::ERR_ACCOUNT_COUNT_FAILED, [&] {
        Database db = openDatabase(DatabaseName);
        return shared::countComputers(db);
    });
}

int clsDataAccess::countAllComputers(const QString& DatabaseName)
{
    return ownErrorOnFailure(Err::ERR_ACCOUNT_COUNT_FAILED, [&] {
        Database db = openDatabase(DatabaseName);
        // Counts every row of the table without a condition, switched-off computers included.
        return int(db.scalar(QStringLiteral("SELECT COUNT(*) AS N FROM Tbl_Computer")).toLongLong());
    });
}

namespace {

// A program is listed by its name; its texts fit their columns.
void requireApplicationTexts(const QString& AppName, const QString& AppExeName)
{
    session::requireName("AppName", AppName);
    session::requireTextFits("Tbl_Application", {{"AppName", AppName}, {"AppExeName", AppExeName}});
}

// An advertising page's address fits its column (its dialog refuses an empty one).
void requireSiteAddress(const QString& URL)
{
    session::requireTextFits("Tbl_ScreenSaverSites", {{"URL", URL}});
}

// A workstation is found by its name: it needs one, and every text must fit its column.
void requireComputerTexts(const QString& ComputerName, const QString& Processor, const QString& Clock,
    const QString& Ram, const QString& HD)
{
    session::requireName("ComputerName", ComputerName);
    session::requireTextFits("Tbl_Computer",
        {{"ComputerName", ComputerName}, {"Processor", Processor}, {"Clock", Clock}, {"RAM", Ram}, {"HD", HD}});
}

} // namespace

void clsDataAccess::createComputerAs(int SecurityLevelWrite, const QString& DatabaseName,
    const QString& ComputerName, const QString& Processor, const QString& Clock, const QString& Ram,
    const QString& HD, bool Enabled, const QString& WriteKey)
{
    // These checks run before guardedWrite is entered, so an unusable name, text or write key is
    // refused without any work on the database. createApplicationAs and the other create methods
    // make them inside the guarded block instead.
    run([&] {
        requireComputerTexts(ComputerName, Processor, Clock, Ram, HD);
        requireWriteKey(WriteKey);
    });
    guardedWrite(QStringLiteral("CreateComputer"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        // The first try under this key stored the computer: a retry whose answer was lost is no taken name.
        const KeyedWriteOf of{
            WriteKey, QStringLiteral("createComputerAs"), {ComputerName, Processor, Clock, Ram, HD, Enabled}};
        keyedWrite(db, of, [&] {
            // The lock has to come before the name is looked up. Without it two employees could
            // both find the name free and both insert it.
            lockAgainstWriters(db, QStringLiteral("Tbl_Computer"));
            const keys::Match name = keys::computerNameIs(ComputerName);
            refuseIfFound(db, Err::ERR_COMPUTER_EXISTS,
                QStringLiteral("SELECT ID FROM Tbl_Computer WHERE ") + name.sql, name.values);
            // ComputerNameKey holds the folded form of the name beside the name as typed. The two
            // must be written together, here and in updateComputerAs, or the key would still
            // describe an older name.
            return db.insert(
                QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, ComputerNameKey, Processor, Clock, RAM, "
                               "HD, Enabled) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {ComputerName, keys::folded(ComputerName), Processor, Clock, Ram, HD, Enabled});
        });
    });
}

void clsDataAccess::updateComputerAs(int SecurityLevelWrite, const QString& DatabaseName, int ComputerID,
    const QString& ComputerName, const QString& Processor, const QString& Clock, const QString& Ram,
    const QString& HD, bool Enabled)
{
    run([&] { requireComputerTexts(ComputerName, Processor, Clock, Ram, HD); });
    // No uniqueness check here: the editor may give a computer a name another one has.
    guardedWrite(QStringLiteral("EditComputer"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        db.exec(QStringLiteral("UPDATE Tbl_Computer SET ComputerName = ?, ComputerNameKey = ?, Processor = ?, Clock = ?, "
                               "RAM = ?, HD = ?, Enabled = ? WHERE ID = ?"),
            {ComputerName, keys::folded(ComputerName), Processor, Clock, Ram, HD, Enabled, ComputerID});
    });
}

void clsDataAccess::deleteComputerAs(int SecurityLevelWrite, const QString& DatabaseName, int ComputerID)
{
    // Its programs, sessions and orders keep their rows.
    guardedWrite(QStringLiteral("DeleteComputer"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        // An ID that no longer exists deletes nothing and raises no error, so deleting a computer
        // twice is harmless. The other deletes of a single row behave the same way.
        db.exec(QStringLiteral("DELETE FROM Tbl_Computer WHERE ID = ?"), {ComputerID});
    });
}

void clsDataAccess::deleteComputerBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
    const QVariantList& IDCollection)
{
    // The %1 marks the place where deleteInSets puts its condition on the IDs. The statement must
    // therefore end in the bare column name, without an operator of its own.
    deleteInSets(QStringLiteral("DeleteComputer"), SecurityLevelWrite, DatabaseName, IDCollection,
        {QStringLiteral("DELETE FROM Tbl_Computer WHERE ID %1")});
}

// ---- Programs of a computer ---------------------------------------------------------------------------------

QStringList clsDataAccess::getApplications(const QString& DatabaseName, int SecurityLevel, int ComputerID)
{
    return guardedRead(QStringLiteral("ReadApplication"), SecurityLevel, DatabaseName, [&](Database& db) {
        return records(db,
            QStringLiteral("SELECT ID, ComputerID, AppName, AppExeName FROM Tbl_Application WHERE ComputerID = ? "
                           "ORDER BY AppName ASC NULLS FIRST"),
            {ComputerID});
    });
}

QStringList clsDataAccess::getApplication(const QString& DatabaseName, int SecurityLevel, int ApplicationID,
    int ComputerID)
{
    return guardedRead(QStringLiteral("ReadApplication"), SecurityLevel, DatabaseName, [&](Database& db) {
        // The values are bound in the order of the WHERE clause, computer first, which is the
        // reverse of the method's parameters. A program asked for under another computer's ID
        // yields no record.
        return records(db,
            QStringLiteral("SELECT ID, ComputerID, AppName, AppExeName FROM Tbl_Application "
                           "WHERE ComputerID = ? AND ID = ? ORDER BY AppName ASC NULLS FIRST"),
            {ComputerID, ApplicationID});
    });
}

void clsDataAccess::createApplicationAs(int SecurityLevelWrite, const QString& DatabaseName,
    const QString& AppName, const QString& AppExeName, int ComputerID, const QString& WriteKey)
{
    guardedWrite(QStringLiteral("CreateApplication"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        requireApplicationTexts(AppName, AppExeName);
        requireWriteKey(WriteKey);
        // The first try under this key stored the program: a retry whose answer was lost is no taken name.
        keyedWrite(db, {WriteKey, QStringLiteral("createApplicationAs"), {AppName, AppExeName, ComputerID}}, [&] {
            // Lock, check and insert belong together in this order; the lock keeps another writer
            // from adding the same program between the check and the insert.
            lockAgainstWriters(db, QStringLiteral("Tbl_Application"));
            // A program name is taken only within one computer: computers 3 and 5 may each list
            // the same program, but computer 3 can't list it twice through this method.
            refuseIfFound(db, Err::ERR_APPLICATION_EXISTS,
                QStringLiteral("SELECT ID FROM Tbl_Application WHERE AppName = ? AND ComputerID = ?"),
                {AppName, ComputerID});
            return db.insert(
                QStringLiteral("INSERT INTO Tbl_Application (AppName, AppExeName, ComputerID) VALUES (?, ?, ?)"),
                {AppName, AppExeName, ComputerID});
        });
    });
}

void clsDataAccess::updateApplicationAs(int SecurityLevelWrite, const QString& DatabaseName, int ApplicationID,
    int ComputerID, const QString& AppName, const QString& AppExeName)
{
    // ComputerID only selects the row: a program is never moved to another computer.
    guardedWrite(QStringLiteral("EditApplication"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        requireApplicationTexts(AppName, AppExeName);
        // Both IDs must fit the same row. If the program belongs to another computer, no row
        // matches and nothing changes, without an error.
        db.exec(QStringLiteral("UPDATE Tbl_Application SET AppName = ?, AppExeName = ? WHERE ID = ? AND ComputerID = ?"),
            {AppName, AppExeName, ApplicationID, ComputerID});
    });
}

void clsDataAccess::deleteApplicationAs(int SecurityLevelWrite, const QString& DatabaseName, int ApplicationID,
    int ComputerID)
{
    guardedWrite(QStringLiteral("DeleteApplication"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        db.exec(QStringLiteral("DELETE FROM Tbl_Application WHERE ID = ? AND ComputerID = ?"),
            {ApplicationID, ComputerID});
    });
}

void clsDataAccess::deleteApplicationBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
    const QVariantList& IDCollection, int ComputerID)
{
    // The computer's ID is handed over separately because its placeholder stands before the set of
    // IDs in the statement. IDs in the collection that belong to another computer's programs are
    // left alone.
    deleteInSets(QStringLiteral("DeleteApplication"), SecurityLevelWrite, DatabaseName, IDCollection,
        {QStringLiteral("DELETE FROM Tbl_Application WHERE ComputerID = ? AND ID %1")}, {}, {ComputerID});
}

// ---- Advertising pages --------------------------------------------------------------------------------------

QStringList clsDataAccess::getScreenSaverSites(const QString& DatabaseName, int SecurityLevel)
{
    // Disabled pages are listed too; the workstation picks the enabled ones.
    return guardedRead(QStringLiteral("ReadScreenSaverSite"), SecurityLevel, DatabaseName,
        [&](Database& db) { return shared::screenSaverSites(db); });
}

QStringList clsDataAccess::getScreenSaverSiteByID(const QString& DatabaseName, int SecurityLevel,
    int ScreenSaverSiteID)
{
    return guardedRead(QStringLiteral("ReadScreenSaverSite"), SecurityLevel, DatabaseName, [&](Database& db) {
        return records(db,
            QStringLiteral("SELECT ID, URL, DisplayTime, UserTimeOut, Enable FROM Tbl_ScreenSaverSites "
                           "WHERE ID = ? ORDER BY URL ASC NULLS FIRST"),
            {ScreenSaverSiteID});
    });
}

void clsDataAccess::createScreenSaverSite(int SecurityLevelWrite, const QString& DatabaseName, const QString& URL,
    int DisplayTime, int UserTimeOut, bool Enabled, const QString& WriteKey)
{
    guardedWrite(QStringLiteral("CreateScreenSaverSite"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        requireSiteAddress(URL);
        requireWriteKey(WriteKey);
        // The first try under this key stored the page: a retry whose answer was lost is no taken address.
        keyedWrite(db,
            {WriteKey, QStringLiteral("createScreenSaverSite"), {URL, DisplayTime, UserTimeOut, Enabled}}, [&] {
                lockAgainstWriters(db, QStringLiteral("Tbl_ScreenSaverSites"));
                // The address is compared as a whole and exactly as given, so two spellings of one
                // page count as different pages.
                refuseIfFound(db, Err::ERR_SCREENSAVER_SITE_EXISTS,
                    QStringLiteral("SELECT URL FROM Tbl_ScreenSaverSites WHERE URL = ?"), {URL});
                return db.insert(QStringLiteral("INSERT INTO Tbl_ScreenSaverSites (URL, DisplayTime, UserTimeOut, "
                                                "Enable) VALUES (?, ?, ?, ?)"),
                    {URL, DisplayTime, UserTimeOut, Enabled});
            });
    });
}

void clsDataAccess::updateScreenSaverSiteAs(int SecurityLevelWrite, const QString& DatabaseName,
    int ScreenSaverSiteID, const QString& URL, int DisplayTime, int UserTimeOut, bool Enabled)
{
    guardedWrite(QStringLiteral("EditScreenSaverSite"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        requireSiteAddress(URL);
        db.exec(QStringLiteral("UPDATE Tbl_ScreenSaverSites SET URL = ?, DisplayTime = ?, UserTimeOut = ?, Enable = ? "
                               "WHERE ID = ?"),
            {URL, DisplayTime, UserTimeOut, Enabled, ScreenSaverSiteID});
    });
}

void clsDataAccess::enableScreenSaverFunction(int SecurityLevelWrite, const QString& DatabaseName, bool Enabled)
{
    guardedWrite(QStringLiteral("EditScreenSaverSite"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        // Has no WHERE: every page gets the same setting, and a mix of enabled and disabled pages
        // is lost. The switch isn't stored on its own, so a page created later has whatever
        // Enabled value it is created with.
        db.exec(QStringLiteral("UPDATE Tbl_ScreenSaverSites SET Enable = ?"), {Enabled});
    });
}

void clsDataAccess::deleteScreenSaverSiteAs(int SecurityLevelWrite, const QString& DatabaseName,
    int ScreenSaverSiteID)
{
    guardedWrite(QStringLiteral("DeleteScreenSaverSite"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        db.exec(QStringLiteral("DELETE FROM Tbl_ScreenSaverSites WHERE ID = ?"), {ScreenSaverSiteID});
    });
}

void clsDataAccess::deleteScreenSaverSiteBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
    const QVariantList& IDCollection)
{
    deleteInSets(QStringLiteral("DeleteScreenSaverSite"), SecurityLevelWrite, DatabaseName, IDCollection,
        {QStringLiteral("DELETE FROM Tbl_ScreenSaverSites WHERE ID %1")});
}

// ---- Telephone prefixes -------------------------------------------------------------------------------------

QStringList clsDataAccess::getPhoneNumbers(const QString& DatabaseName, int SecurityLevel)
{
    return guardedRead(QStringLiteral("ReadPhoneNumber"), SecurityLevel, DatabaseName, [&](Database& db) {
        // Includes the provider's price, which searchPhoneInfo leaves out; that search also runs
        // without a security level, while this list needs the ReadPhoneNumber right.
        return records(db, QStringLiteral("SELECT ID, Prefix, PricePerMinute, ProviderPricePerMinute, Description "
                                          "FROM Tbl_IPPhone ORDER BY Description ASC NULLS FIRST"));
    });
}

QStringList clsDataAccess::getPhoneNumberByID(const QString& DatabaseName, int SecurityLevel, int PhoneNumberID)
{
    return guardedRead(QStringLiteral("ReadPhoneNumber"), SecurityLevel, DatabaseName, [&](Database& db) {
        return records(db,
            QStringLiteral("SELECT ID, Prefix, PricePerMinute, ProviderPricePerMinute, Description "
                           "FROM Tbl_IPPhone WHERE ID = ? ORDER BY Prefix ASC NULLS FIRST"),
            {PhoneNumberID});
    });
}

QStringList clsDataAccess::searchPhoneInfo(const QString& DatabaseName, const QString& Prefix,
    const QString& Destination)
{
    return withDatabase(DatabaseName, [&](Database& db) {
        // Only the %1 is replaced; the outer percent signs stay as wildcards, so "49" becomes
        // "%49%" and matches anywhere in the column. Empty search text matches every value except
        // NULL, because LIKE on a NULL is never true, so rows without a prefix or description
        // aren't found.
        const QString anywhere = QStringLiteral("%%1%");
        const ResultTable t = db.query(
            backslashAsText(db, QStringLiteral("SELECT ID, Prefix, PricePerMinute, Description FROM Tbl_IPPhone "
                           "WHERE Prefix LIKE ? AND Description LIKE ? ORDER BY Description ASC NULLS FIRST")),
            {anywhere.arg(Prefix), anywhere.arg(Destination)});
        QStringList result;
        for (int row = 0; row < t.rowCount(); ++row) {
            const QString prefix = Regional::valueText(t.value(row, 1));
            // The record has four fields, and the last joins the description and the prefix into
            // one text for display: the prefix 0049 described as Germany ends in "Germany - 0049".
            // The prefix also stays a field of its own.
            result << RecordString::join({Regional::valueText(t.value(row, 0)), prefix,
                Regional::valueText(t.value(row, 2)),
                Regional::valueText(t.value(row, 3)) + QStringLiteral(" - ") + prefix});
        }
        return result;
    });
}

void clsDataAccess::getPrefixListForClientInfo(ResultTable& Prefixes, const QString& DatabaseName)
{
    // The price list is a convenience for the customer: no failure reaches the caller, whose table stays as it was.
    ignoreFailure([&] {
        Database db = openDatabase(DatabaseName);
        Prefixes = shared::prefixListForClientInfo(db);
    });
}

double clsDataAccess::getPriceForPhonePrefix(const QString& DatabaseName, const QString& PhoneNumber,
    double& ProviderPriceForPrefix, QString& Destination)
{
    // A NULL or empty prefix matches every number and so applies only where nothing longer does.
    return withDatabase(DatabaseName, [&](Database& db) {
        const ResultTable t = session::phonePrefixes(db);
        // The longest matching prefix decides the price. With the prefixes 00 and 0049 stored, a
        // number beginning with 004930 is charged by 0049.
        const int best = session::longestPrefixRow(t, PhoneNumber, session::NullPrefix::MatchesAll);
        // Without a match the price is 0.0 and neither ProviderPriceForPrefix nor Destination is
        // written. A prefix stored with a price of 0 returns the same number, so the return value
        // alone doesn't tell the two cases apart.
        if (best < 0)
            return 0.0;
        ProviderPriceForPrefix = t.value(best, 2).toDouble();
        const QVariant description = t.value(best, 3);
        Destination = description.isNull() ? NotAvailable : Regional::valueText(description);
        return t.value(best, 1).toDouble();
    });
}

void clsDataAccess::createPhoneNumberAs(int SecurityLevelWrite, const QString& DatabaseName, const QString& Prefix,
    const QString& PricePerMinute, const QString& ProviderPricePerMinute, const QString& Description,
    const QString& WriteKey)
{
    guardedWrite(QStringLiteral("CreatePhoneNumber"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        session::requireTextFits("Tbl_IPPhone", {{"Prefix", Prefix}, {"Description", Description}});
        // The typed texts are turned into numbers once, and both the keyed write and the insert
        // use the results. Two spellings of one amount, such as 1 and 01, thus describe the same
        // write when it is tried again.
        const double price = session::money(priceFromText(PricePerMinute, "PricePerMinute"));
        const double providerPrice = session::money(priceFromText(ProviderPricePerMinute, "ProviderPricePerMinute"));
        requireWriteKey(WriteKey);
        // The first try under this key stored the prefix: a retry whose answer was lost is no taken prefix.
        keyedWrite(db,
            {WriteKey, QStringLiteral("createPhoneNumberAs"), {Prefix, price, providerPrice, Description}}, [&] {
                lockAgainstWriters(db, QStringLiteral("Tbl_IPPhone"));
                // Prefixes are compared as whole texts, so 00 and 0049 can exist side by side;
                // only an identical prefix is refused.
                refuseIfFound(db, Err::ERR_PREFIX_EXISTS,
                    QStringLiteral("SELECT ID FROM Tbl_IPPhone WHERE Prefix = ?"), {Prefix});
                return db.insert(QStringLiteral("INSERT INTO Tbl_IPPhone (Prefix, PricePerMinute, "
                                                "ProviderPricePerMinute, Description) VALUES (?, ?, ?, ?)"),
                    {Prefix, price, providerPrice, Description});
            });
    });
}

void clsDataAccess::updatePhoneNumberAs(int SecurityLevelWrite, const QString& DatabaseName, int PrefixID,
    const QString& Prefix, const QString& PricePerMinute, const QString& ProviderPricePerMinute,
    const QString& Description)
{
    guardedWrite(QStringLiteral("EditPhoneNumber"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        session::requireTextFits("Tbl_IPPhone", {{"Prefix", Prefix}, {"Description", Description}});
        // Both prices are converted before the transaction starts, so a mistyped one is refused
        // before the table is locked.
        const double price = session::money(priceFromText(PricePerMinute, "PricePerMinute"));
        const double providerPrice = session::money(priceFromText(ProviderPricePerMinute, "ProviderPricePerMinute"));
        // There is no write key here and so no keyedWrite around the steps; the method opens its
        // own transaction to hold the lock from the check to the update.
        Transaction tx(db);
        lockAgainstWriters(db, QStringLiteral("Tbl_IPPhone"));
        // The row being edited is left out of the check. Otherwise changing only the price of a
        // prefix would be refused because the prefix finds itself.
        refuseIfFound(db, Err::ERR_PREFIX_EXISTS,
            QStringLiteral("SELECT ID FROM Tbl_IPPhone WHERE Prefix = ? AND ID <> ?"), {Prefix, PrefixID});
        db.exec(QStringLiteral("UPDATE Tbl_IPPhone SET Prefix = ?, PricePerMinute = ?, ProviderPricePerMinute = ?, "
                               "Description = ? WHERE ID = ?"),
            {Prefix, price, providerPrice, Description, PrefixID});
        tx.commit();
    });
}

void clsDataAccess::deletePhoneNumberAs(int SecurityLevelWrite, const QString& DatabaseName, int PhoneNumberID)
{
    guardedWrite(QStringLiteral("DeletePhoneNumber"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        db.exec(QStringLiteral("DELETE FROM Tbl_IPPhone WHERE ID = ?"), {PhoneNumberID});
    });
}

void clsDataAccess::deletePhoneNumberBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
    const QVariantList& IDCollection)
{
    deleteInSets(QStringLiteral("DeletePhoneNumber"), SecurityLevelWrite, DatabaseName, IDCollection,
        {QStringLiteral("DELETE FROM Tbl_IPPhone WHERE ID %1")});
}

// ---- Logs ---------------------------------------------------------------------------------------------------

void clsDataAccess::getIPCallLog(const QString& DatabaseName, int SecurityLevel, ResultTable& Log)
{
    guardedRead(QStringLiteral("ReadLog"), SecurityLevel, DatabaseName, [&](Database& db) {
        fillRecordset(Log, RecordsetRule::ClearOnFailure, [&] {
            // The quoted aliases fix the spelling of the column names, since PostgreSQL turns
            // unquoted names into lower case. The ID at the end of the ORDER BY settles the order
            // of calls that began at the same time.
            return db.query(QStringLiteral(
                "SELECT ID AS \"ID\", ComputerName AS \"ComputerName\", ComputerIP AS \"ComputerIP\", "
                "UserName AS \"UserName\", Lastname AS \"Lastname\", Firstname AS \"Firstname\", "
                "PhoneLine AS \"PhoneLine\", CalledNumber AS \"CalledNumber\", StartOfcall AS \"StartOfcall\", "
                "EndOfcall AS \"EndOfcall\", CallLength AS \"CallLength\", ServerDelay AS \"ServerDelay\", "
                "PricePerSecond AS \"PricePerSecond\", CostOfcall AS \"CostOfcall\", "
                "AccountAmountBooked AS \"AccountAmountBooked\", ProviderPricePerSecond AS \"ProviderPricePerSecond\", "
                "ProviderCallCost AS \"ProviderCallCost\" FROM Tbl_IpCallLog ORDER BY StartOfcall DESC NULLS LAST, ID"));
        });
    });
}

void clsDataAccess::getComputerLog(const QString& DatabaseName, int SecurityLevel, ResultTable& Log)
{
    // Inner joins: sessions of free accounts or of deleted computers, accounts or owners are not listed.
    guardedRead(QStringLiteral("ReadLog"), SecurityLevel, DatabaseName, [&](Database& db) {
        fillRecordset(Log, RecordsetRule::ClearOnFailure, [&] {
            // Both backends share this column list, and newestFirst addresses two of its columns
            // by number. Moving or inserting a column here means adjusting those numbers below.
            const QString select = QStringLiteral(
                "SELECT l.ID AS \"ID\", c.ComputerName AS \"ComputerName\", a.UserName AS \"UserName\", "
                "u.LastName AS \"LastName\", u.FirstName AS \"FirstName\", l.DateLoggedIn AS \"DateLoggedIn\", "
                "l.DateLoggedOut AS \"DateLoggedOut\" "
                "FROM Tbl_Computer c INNER JOIN Tbl_ComputerLog l ON c.ID = l.ComputerID "
                "INNER JOIN Tbl_Accounts a ON l.AccountID = a.ID "
                "INNER JOIN Tbl_Users u ON a.UserID = u.ID");
            // SQLite walks the date index and sorts only the rows of one time. PostgreSQL would sort the whole
            // joined log, on disk once it outgrows its sort memory: the program sorts it in memory in a fraction of
            // that time, in the same order.
            if (db.backend() == Database::Backend::SQLite)
                return db.query(select + QStringLiteral(" ORDER BY l.DateLoggedIn DESC NULLS LAST, l.ID"));
            ResultTable log = db.query(select, {}, Database::Rows::Many);
            // Column 5 is DateLoggedIn and column 0 is the log row's ID, counted from 0 in the
            // select above. The result has to match the ORDER BY of the SQLite branch, so a change
            // to one order needs the same change in the other.
            newestFirst(log, 5, 0);
            return log;
        });
    });
}

void clsDataAccess::WriteIpCallLog(const QString& DatabaseName, const QString& ComputerName,
    const QString& ComputerIP, const QString& UserName, const QString& LastName, const QString& FirstName,
    const QString& PhoneLine, const QString& CalledNumber, const QString& StartOfcall, const QString& EndOfcall,
    int CallLength, int ServerDelay, double PricePerSecond, double CostOfcall, double AccountAmountBooked,
    double ProviderPricePerSecond, double ProviderCallCost, const QString& WriteKey)
{
    // This method takes no security level and doesn't pass through guardedWrite. It gives
    // writeCallLog the three things that depend on this engine as functions: how to open the
    // database, how to read a date text and how to turn an exception into an engine error. The
    // call's start and end are handed over as texts, and the values after them are matched by
    // position.
    session::writeCallLog(
        QStringLiteral("KolmDataEngine"), [&] { return openDatabase(DatabaseName); },
        [](const QString& text) { return QVariant(dateTimeFromText(text)); },
        [](const std::exception& e) { return toEngineError(e); },
        {ComputerName, ComputerIP, UserName, LastName, FirstName, PhoneLine, CalledNumber, StartOfcall, EndOfcall,
            CallLength, ServerDelay, PricePerSecond, CostOfcall, AccountAmountBooked, ProviderPricePerSecond,
            ProviderCallCost, WriteKey});
}

void clsDataAccess::deleteIpCallLogBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
    const QVariantList& IpCallLogCollection)
{
    // Takes the DeleteLog right, which also covers the computer log and ClearLog; there is no
    // separate right for each log.
    deleteInSets(QStringLiteral("DeleteLog"), SecurityLevelWrite, DatabaseName, IpCallLogCollection,
        {QStringLiteral("DELETE FROM Tbl_IpCallLog WHERE ID %1")});
}

void clsDataAccess::deleteComputerLogBatchAs(int SecurityLevelWrite, const QString& DatabaseName,
    const QVariantList& ComputerLogCollection)
{
    deleteInSets(QStringLiteral("DeleteLog"), SecurityLevelWrite, DatabaseName, ComputerLogCollection,
        {QStringLiteral("DELETE FROM Tbl_ComputerLog WHERE ID %1")});
}

void clsDataAccess::ClearLog(int SecurityLevelWrite, const QString& DatabaseName, int LogType)
{
    // LogType 0 empties the log of computer sessions and 2 the log of calls. Any other value, 1
    // included, deletes nothing and raises no error of its own. The right is asked for in every
    // case, before the type is looked at.
    guardedWrite(QStringLiteral("DeleteLog"), SecurityLevelWrite, DatabaseName, [&](Database& db) {
        if (LogType == 0)
            db.exec(QStringLiteral("DELETE FROM Tbl_ComputerLog"));
        else if (LogType == 2)
            db.exec(QStringLiteral("DELETE FROM Tbl_IpCallLog"));
    });
}

} // namespace cafe::KolmDataEngine
