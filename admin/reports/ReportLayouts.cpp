/*
 * Lays out the rows of a report as a document of subtitles, sections and lines. standardLayouts()
 * hands out a catalogue that maps a report name to a function; that function fetches its tables
 * from the input by query name, starts the document through document() and fills one or more
 * sections. The small formatters at the top turn stored values into cell texts, and
 * listedWithSum() and groupedBy() carry the totals for several layouts. Nothing here runs a query,
 * so a table name used here must match the name the rows were stored under.
 */
#include "admin/reports/ReportLayouts.h"

#include "admin/core/ModGlobal.h"
#include "common/Regional.h"

#include <QTime>

namespace cafe::admin::reports {

namespace {

using report::ReportColumn;
using report::ReportDocument;
using report::ReportLine;
using report::ReportSection;
using Kind = ReportLine::Kind;

const QString dash = QStringLiteral(" \u2013 ");

// A null amount converts to 0 and is shown as a zero sum, while number() leaves the cell empty for
// null.
QString money(const QVariant& v)
{
    return Regional::currencyText(v.toDouble());
}

QString number(const QVariant& v)
{
    return v.isNull() ? QString() : Regional::numberText(v.toDouble());
}

// A null value gives an empty cell, so a call or session without an end time still gets its line.
QString dateTime(const QVariant& v)
{
    return v.isNull() ? QString() : Regional::dateText(v.toDateTime());
}

QString dateOnly(const QVariant& v)
{
    return v.isNull() ? QString() : Regional::dateOnlyText(v.toDate());
}

// Null converts to false and therefore reads "Nein".
QString yesNo(const QVariant& v)
{
    return v.toBool() ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

// Null gives an empty cell. Minutes and seconds are padded to two digits and hours are not wrapped
// into days: 3725 seconds read 1:02:05 and 90000 seconds read 25:00:00.
QString seconds(const QVariant& v)
{
    if (v.isNull())
        return {};
    const qint64 s = v.toLongLong();
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Takes the person from the first row only, so the table has to be about one person. Trimming
// removes the joining space when one part is missing; with both missing the result is empty and
// addPerson() writes no line.
QString name(const ResultTable& t, const QString& first, const QString& last)
{
    return QStringList{t.value(0, first).toString(), t.value(0, last).toString()}.join(QLatin1Char(' ')).trimmed();
}

ReportColumn col(const char* caption, int share, bool right = false)
{
    return ReportColumn{QString::fromUtf8(caption), share, right};
}

// The kind defaults to an ordinary row; headings, subtotals and totals have to name theirs.
ReportLine row(QStringList cells, Kind kind = Kind::Row)
{
    return ReportLine{kind, std::move(cells)};
}

QString count(qsizetype n)
{
    return QStringLiteral("Anzahl: %1").arg(n);
}

// A stored type that cannot be decoded is shown as it is stored, so the cell does not go blank
// without a trace.
QString accountType(const QVariant& stored)
{
    const QString type = ModGlobal::decodeAccountType(stored.toString());
    return type.isEmpty() ? stored.toString() : type;
}

// One line per row, then "Gesamt" with the sum of the money column `summed` under the last column.
ReportSection listedWithSum(QList<ReportColumn> columns, const ResultTable& t,
                            const std::function<QStringList(int)>& cells, const char* summed)
{
    // The texts from `cells` must come in the order of `columns`. A null amount adds 0, and an
    // empty table still gets its "Gesamt" line with a sum of zero.
    ReportSection s;
    s.columns = std::move(columns);
    double sum = 0;
    for (int r = 0; r < t.rowCount(); ++r) {
        s.lines.append(row(cells(r)));
        sum += t.value(r, QLatin1String(summed)).toDouble();
    }
    // One empty cell per column, then the first and last are overwritten. This needs at least one
    // column, and with exactly one the sum would replace the label.
    QStringList total(s.columns.size());
    total.first() = QStringLiteral("Gesamt");
    total.last() = money(sum);
    s.lines.append(row(total, Kind::Total));
    return s;
}

// Title and period of a report; the person or computer line comes from the first row when there is one.
ReportDocument document(const ReportInput& in, const QString& title, bool landscape = false)
{
    ReportDocument doc;
    doc.name = in.report;
    doc.title = title;
    doc.landscape = landscape;
    // Reports without a date range, such as the stock list, leave the period unset and get no such
    // line.
    if (in.period) {
        // Both ends with their time, also a start at midnight, so the two read alike.
        doc.subtitles.append(QStringLiteral("Zeitraum: %1 bis %2")
                                 .arg(Regional::dateAndTimeText(in.period->start),
                                     Regional::dateAndTimeText(in.period->end)));
    }
    return doc;
}

// An empty name adds nothing, so no label stands there without a person.
void addPerson(ReportDocument& doc, const QString& label, const QString& person)
{
    if (!person.isEmpty())
        doc.subtitles.append(label + QStringLiteral(": ") + person);
}

// Both forms of the call log read the same table. The list has ten columns; the invoice stops
// after the eighth and so shows neither the provider's price nor the provider's cost. Columns,
// cells and total line are each extended under the same condition and must stay in step.
ReportDocument callLog(const ReportInput& in, bool invoice)
{
    ReportDocument doc = document(in,
        QStringLiteral("Anrufsprotokoll Report") + dash + (invoice ? QStringLiteral("Rechnung") : QStringLiteral("Liste")),
        true);
    if (in.filters) {
        // The four texts are passed in a single arg() call, which fills all places in one pass.
        // With chained calls, a filter typed as "%2" would itself be taken for a place to fill.
        // Filters left empty show as empty quotes.
        doc.subtitles.append(QStringLiteral("Filter: Computer Name \"%1\", IP Adresse \"%2\", BenutzerName \"%3\", "
                                            "Angerufene Nummer \"%4\"")
                                 .arg(in.filters->computer, in.filters->ip, in.filters->user, in.filters->number));
    }
    const ResultTable t = in.table(QStringLiteral("QRY_RPT_IPLogList"));
    ReportSection s;
    s.columns = {col("Beginn", 5), col("Ende", 5), col("Computer Name", 4), col("IP Adresse", 4),
                 col("BenutzerName", 4), col("Angerufene Nummer", 4), col("Dauer", 2, true), col("Kosten", 3, true)};
    if (!invoice)
        s.columns += {col("Providerpreis", 3, true), col("Providerkosten", 3, true)};
    double cost = 0, providerCost = 0;
    for (int r = 0; r < t.rowCount(); ++r) {
        QStringList cells{dateTime(t.value(r, "StartOfcall")), dateTime(t.value(r, "EndOfcall")),
                          t.value(r, "ComputerName").toString(), t.value(r, "ComputerIP").toString(),
                          t.value(r, "UserName").toString(), t.value(r, "CalledNumber").toString(),
                          seconds(t.value(r, "CallLength")), money(t.value(r, "CostOfcall"))};
        // The price per second goes through number(), not money(), so it is not written as a
        // currency amount and stays empty when it is null.
        if (!invoice)
            cells += {number(t.value(r, "ProviderPricePerSecond")), money(t.value(r, "ProviderCallCost"))};
        cost += t.value(r, "CostOfcall").toDouble();
        // Added up for the invoice as well, where the sum is simply not printed.
        providerCost += t.value(r, "ProviderCallCost").toDouble();
        s.lines.append(row(cells));
    }
    // The count stands in the first cell and the cost in the eighth, under "Kosten", with six
    // empty cells between them. The list adds an empty cell under "Providerpreis", because a sum
    // of unit prices says nothing, and the provider's sum under "Providerkosten".
    QStringList total{count(t.rowCount()), {}, {}, {}, {}, {}, {}, money(cost)};
    if (!invoice)
        total += {{}, money(providerCost)};
    s.lines.append(row(total, Kind::Total));
    doc.sections.append(s);
    return doc;
}

const QString employeeTurnover = QStringLiteral("Umsatz für ausgewählten Mitarbeiter");
const QString userTurnover = QStringLiteral("Umsatz für ausgewählten User");

// Datum and Betrag per day, with the overall sum.
ReportDocument dailyTotals(const ReportInput& in, const QString& query, const QString& title, const QString& label)
{
    // The table is fetched before the document is started because the person's name in the
    // subtitle comes from its first row.
    const ResultTable t = in.table(query);
    ReportDocument doc = document(in, title);
    addPerson(doc, label, name(t, QStringLiteral("FirstName"), QStringLiteral("LastName")));
    doc.sections.append(listedWithSum(
        {col("Datum", 3), col("Betrag", 3, true)}, t,
        [&](int r) { return QStringList{dateOnly(t.value(r, "Date")), money(t.value(r, "SumOfAmount"))}; },
        "SumOfAmount"));
    return doc;
}

// Rows grouped by the value of `key`: a heading per group, the group's sum of `amount` under it, the overall sum
// last. `cells` gives a row's texts; the sums stand in the last column.
void groupedBy(ReportSection& s, const ResultTable& t, const QString& key, std::function<QString(int)> heading,
               std::function<QStringList(int)> cells, std::function<double(int)> amount, const QString& groupLabel)
{
    // The sum lines take their width from the section, so the caller must set the columns before
    // calling. A caller also has to keep its money column last, since that is where the sums go.
    const qsizetype width = s.columns.size();
    auto sumLine = [width](const QString& label, double value, Kind kind) {
        QStringList c(width);
        c.first() = label;
        c.last() = Regional::currencyText(value);
        return row(c, kind);
    };
    double overall = 0, group = 0;
    for (int r = 0; r < t.rowCount(); ++r) {
        // A group is a run of neighbouring rows with equal keys, so the rows must arrive ordered
        // by the key; a key that comes back later would open a second group. Amounts 10 and 5
        // under one key and 7 under the next give subtotals of 15 and 7 and a "Gesamt" of 22.
        const bool starts = r == 0 || t.value(r, key) != t.value(r - 1, key);
        if (starts)
            s.lines.append(row({heading(r)}, Kind::Group));
        s.lines.append(row(cells(r)));
        const double a = amount(r);
        group += a;
        overall += a;
        // The test for the last row comes first, so the row after it is never asked for, and the
        // last group gets its subtotal too.
        const bool ends = r + 1 == t.rowCount() || t.value(r, key) != t.value(r + 1, key);
        if (ends) {
            s.lines.append(sumLine(groupLabel, group, Kind::Subtotal));
            group = 0;
        }
    }
    // Written outside the loop, so a table without rows still ends in a total of zero.
    s.lines.append(sumLine(QStringLiteral("Gesamt"), overall, Kind::Total));
}

// A payment can span several rows, one for each line of goods, and each row repeats the payment's
// ID and amount. Grouping is by ID, so two payments of the same day stay apart. The line shows the
// price of the goods, while the subtotal shows the amount of the payment, so the two are
// independent figures.
ReportDocument employeeDetailOrders(const ReportInput& in)
{
    const ResultTable t = in.table(QStringLiteral("QRY_RPT_TurnoverEmployee_Detail_Orders"));
    ReportDocument doc = document(in, employeeTurnover + dash + QStringLiteral("Bestellungen, Detailliert"), true);
    addPerson(doc, QStringLiteral("Mitarbeiter"), name(t, QStringLiteral("FirstName"), QStringLiteral("LastName")));
    ReportSection s;
    s.columns = {col("Datum", 3), col("Zahlung", 2, true), col("Zahlungsart", 3), col("Sonderangebot", 2),
                 col("Ware", 5), col("Menge", 2, true), col("Betrag", 3, true)};
    const QString id = QStringLiteral("ID");
    // The payment's amount counts once per payment, at its last line.
    groupedBy(
        s, t, id,
        [&](int r) {
            // The amount is already in the heading, so the reader sees what was paid before the
            // goods are listed.
            return QStringLiteral("Zahlung %1, %2: %3")
                .arg(t.value(r, id).toString(), dateOnly(t.value(r, "Date")), money(t.value(r, "Amount")));
        },
        [&](int r) {
            return QStringList{dateOnly(t.value(r, "Date")), t.value(r, id).toString(),
                               t.value(r, "PaymentForm").toString(), yesNo(t.value(r, "IsSpecialOffer")),
                               t.value(r, "StockName").toString(), number(t.value(r, "SumOfQuantity")),
                               money(t.value(r, "SumOfPrice"))};
        },
        [&](int r) {
            // With three rows of payment 7, each carrying an amount of 12, this returns 0, 0 and
            // 12. groupedBy() then adds up 12 and not 36, both for the payment and for the overall
            // sum.
            const bool last = r + 1 == t.rowCount() || t.value(r, id) != t.value(r + 1, id);
            return last ? t.value(r, "Amount").toDouble() : 0.0;
        },
        QStringLiteral("Summe der Zahlung"));
    doc.sections.append(s);
    return doc;
}

// The table holds two people per row, the employee and the account's user, so the names have
// prefixed columns. The subtitle takes the employee from the first row, and the lines show the
// user of their own row.
ReportDocument employeeDetailAccounts(const ReportInput& in)
{
    const ResultTable t = in.table(QStringLiteral("QRY_RPT_TurnoverEmployee_Detail_Accounts"));
    ReportDocument doc = document(in, employeeTurnover + dash + QStringLiteral("Accounts, Detailliert"), true);
    addPerson(doc, QStringLiteral("Mitarbeiter"),
              name(t, QStringLiteral("EmployeeFirstName"), QStringLiteral("EmployeeLastName")));
    ReportSection s;
    s.columns = {col("Datum", 3), col("Username", 4), col("Vorname", 4), col("Nachname", 4), col("Zahlungsart", 3),
                 col("Sonderangebot", 2), col("Betrag", 3, true)};
    // Each row carries an amount of its own, so all rows are added, without the last-row rule that
    // employeeDetailOrders() needs.
    groupedBy(
        s, t, QStringLiteral("Date"), [&](int r) { return dateOnly(t.value(r, "Date")); },
        [&](int r) {
            return QStringList{dateOnly(t.value(r, "Date")), t.value(r, "UserName").toString(),
                               t.value(r, "UserFirstName").toString(), t.value(r, "UserLastName").toString(),
                               t.value(r, "PaymentForm").toString(), yesNo(t.value(r, "IsSpecialOffer")),
                               money(t.value(r, "SumOfAmount"))};
        },
        [&](int r) { return t.value(r, "SumOfAmount").toDouble(); }, QStringLiteral("Summe des Tages"));
    doc.sections.append(s);
    return doc;
}

// Here the subtotals come from the prices of the goods, the same figures that the lines show, so
// the lines of a day add up to its sum.
ReportDocument userDetailOrders(const ReportInput& in)
{
    const ResultTable t = in.table(QStringLiteral("QRY_RPT_TurnoverUser_Detail_Orders"));
    ReportDocument doc = document(in, userTurnover + dash + QStringLiteral("Bestellungen, Detailliert"), true);
    addPerson(doc, QStringLiteral("User"), name(t, QStringLiteral("FirstName"), QStringLiteral("LastName")));
    ReportSection s;
    s.columns = {col("Datum", 3), col("Ware", 6), col("Menge", 2, true), col("Betrag", 3, true)};
    groupedBy(
        s, t, QStringLiteral("Date"), [&](int r) { return dateOnly(t.value(r, "Date")); },
        [&](int r) {
            return QStringList{dateOnly(t.value(r, "Date")), t.value(r, "StockName").toString(),
                               number(t.value(r, "SumOfQuantity")), money(t.value(r, "SumOfPrice"))};
        },
        [&](int r) { return t.value(r, "SumOfPrice").toDouble(); }, QStringLiteral("Summe des Tages"));
    doc.sections.append(s);
    return doc;
}

// Does not go through dailyTotals() because it has a third column: the sums are listed per day and
// username, so one day can take several lines.
ReportDocument userTotalAccounts(const ReportInput& in)
{
    const ResultTable t = in.table(QStringLiteral("QRY_RPT_TurnoverUser_Total_Accounts"));
    ReportDocument doc = document(in, userTurnover + dash + QStringLiteral("Accounts, Nur Summen"));
    addPerson(doc, QStringLiteral("User"), name(t, QStringLiteral("FirstName"), QStringLiteral("LastName")));
    doc.sections.append(listedWithSum(
        {col("Datum", 3), col("Username", 4), col("Betrag", 3, true)}, t,
        [&](int r) {
            return QStringList{dateOnly(t.value(r, "Date")), t.value(r, "UserName").toString(),
                               money(t.value(r, "SumOfAmount"))};
        },
        "SumOfAmount"));
    return doc;
}

// Sums per payment form, then the goods sold.
ReportDocument totalTurnover(const ReportInput& in, const QString& title, const QString& formsQuery,
                             const QString& stockQuery, const QString& label)
{
    // Two separate tables: the first gives the sums per payment form and also the person for the
    // subtitle, the second gives the goods.
    const ResultTable forms = in.table(formsQuery);
    const ResultTable goods = in.table(stockQuery);
    ReportDocument doc = document(in, title);
    // An empty label marks the report on the whole cafe, which is about no single person.
    if (!label.isEmpty())
        addPerson(doc, label, name(forms, QStringLiteral("FirstName"), QStringLiteral("LastName")));
    ReportSection s;
    s.columns = {col("Zahlungsart", 4), col("Betrag", 3, true), col("Erste Zahlung", 4), col("Letzte Zahlung", 4)};
    // Payments from an account spend money that came in with the account's top-up: the total leaves them out
    // so that prepaid money counts once, and they show apart.
    ReportSection fromAccounts;
    fromAccounts.heading = QStringLiteral("Vom Account bezahlt (nicht im Gesamt enthalten)");
    // Copied once the columns are set, so that both tables of payments look alike.
    fromAccounts.columns = s.columns;
    double sum = 0;
    for (int r = 0; r < forms.rowCount(); ++r) {
        const QString form = forms.value(r, "PaymentForm").toString();
        const ReportLine line = row({form, money(forms.value(r, "SumOfAmount")), dateTime(forms.value(r, "MinDate")),
                                     dateTime(forms.value(r, "MaxDate"))});
        // The comparison ignores case, so "Account" is set apart as well. With CASH 100 and
        // ACCOUNT 30, the first section lists only CASH and totals 100, and the 30 stands in the
        // section of its own, which has no total line.
        if (form.compare(QLatin1String("ACCOUNT"), Qt::CaseInsensitive) == 0) {
            fromAccounts.lines.append(line);
            continue;
        }
        s.lines.append(line);
        sum += forms.value(r, "SumOfAmount").toDouble();
    }
    s.lines.append(row({QStringLiteral("Gesamt"), money(sum), {}, {}}, Kind::Total));
    doc.sections.append(s);
    // The extra section appears only when such payments exist, so its heading never stands over an
    // empty table.
    if (!fromAccounts.lines.isEmpty())
        doc.sections.append(fromAccounts);
    ReportSection g;
    g.heading = QStringLiteral("Verkaufte Waren");
    g.columns = {col("Ware", 6), col("Menge", 2, true)};
    // The quantities are added over all rows of the goods table, with no split by payment form.
    // The sum is kept as a double, so parts of a unit are not cut off.
    double quantity = 0;
    for (int r = 0; r < goods.rowCount(); ++r) {
        g.lines.append(row({goods.value(r, "StockName").toString(), number(goods.value(r, "SumOfQuantity"))}));
        quantity += goods.value(r, "SumOfQuantity").toDouble();
    }
    g.lines.append(row({QStringLiteral("Gesamt"), Regional::numberText(quantity)}, Kind::Total));
    doc.sections.append(g);
    return doc;
}

// One layout for two reports. The one by user names the person above the table and the computer in
// each line; the other names the computer above and the person in each line. The computer or
// person in the subtitle comes from the first row, so the table has to be about one of them.
ReportDocument computerLog(const ReportInput& in, bool byUser)
{
    const ResultTable t =
        in.table(byUser ? QStringLiteral("QRY_RPT_ComputerLog_BY_User") : QStringLiteral("QRY_RPT_ComputerLog"));
    ReportDocument doc = document(in, byUser ? QStringLiteral("Computer Log Report für User")
                                             : QStringLiteral("Computer Log Report"));
    if (byUser)
        addPerson(doc, QStringLiteral("User"), name(t, QStringLiteral("FirstName"), QStringLiteral("LastName")));
    else
        addPerson(doc, QStringLiteral("Computer"), t.value(0, "ComputerName").toString());
    ReportSection s;
    if (byUser)
        s.columns = {col("Computername", 4), col("Username", 4)};
    else
        s.columns = {col("Username", 4), col("Nachname", 4), col("Vorname", 4)};
    // The two times close both forms, which makes four columns by user and five by computer. The
    // cells below follow the same split and must change together with the columns.
    s.columns += {col("Login", 4), col("Logout", 4)};
    for (int r = 0; r < t.rowCount(); ++r) {
        QStringList cells = byUser ? QStringList{t.value(r, "ComputerName").toString(), t.value(r, "UserName").toString()}
                                   : QStringList{t.value(r, "UserName").toString(), t.value(r, "LastName").toString(),
                                                 t.value(r, "FirstName").toString()};
        cells += {dateTime(t.value(r, "DateLoggedIn")), dateTime(t.value(r, "DateLoggedOut"))};
        s.lines.append(row(cells));
    }
    QStringList total(s.columns.size());
    // Counts rows, so a session that has no logout time is included.
    total.first() = QStringLiteral("Sitzungen: %1").arg(t.rowCount());
    s.lines.append(row(total, Kind::Total));
    doc.sections.append(s);
    return doc;
}

// Groups the hours by day in the way of groupedBy(), but with whole numbers, since that function
// writes its sums as currency. The rows must arrive ordered by day. Hours with 3 and 5 logins on
// one day and 2 on the next give day sums of 8 and 2 and a "Gesamt" of 10.
ReportDocument cafeLoad(const ReportInput& in)
{
    const ResultTable t = in.table(QStringLiteral("QRY_RPT_Cafe_Load"));
    ReportDocument doc = document(in, QStringLiteral("Cafe Auslastungs-Report"));
    ReportSection s;
    s.columns = {col("Stunde", 4), col("Logins", 2, true)};
    qint64 overall = 0, day = 0;
    for (int r = 0; r < t.rowCount(); ++r) {
        const QVariant d = t.value(r, "DayValue");
        if (r == 0 || d != t.value(r - 1, "DayValue"))
            s.lines.append(row({dateTime(d)}, Kind::Group));
        const qint64 n = t.value(r, "Logins").toLongLong();
        s.lines.append(row({dateTime(t.value(r, "TimeValue")), Regional::integerText(n)}));
        day += n;
        overall += n;
        // The day is closed at the last row or when the next row has another day. Clearing the
        // counter afterwards keeps one day's logins out of the next sum, while the overall count
        // runs on.
        if (r + 1 == t.rowCount() || d != t.value(r + 1, "DayValue")) {
            s.lines.append(row({QStringLiteral("Summe des Tages"), Regional::integerText(day)}, Kind::Subtotal));
            day = 0;
        }
    }
    s.lines.append(row({QStringLiteral("Gesamt"), Regional::integerText(overall)}, Kind::Total));
    doc.sections.append(s);
    return doc;
}

// The rows stand for the accounts of one person. The personal fields are read from the first row
// alone and shown as caption and value, one below the other; every row then gives one line in the
// list of accounts.
ReportDocument singleUser(const ReportInput& in)
{
    const ResultTable t = in.table(QStringLiteral("QRY_RPT_SingleUserInformation"));
    ReportDocument doc = document(in, QStringLiteral("User Information"));
    ReportSection fields;
    fields.columns = {col("Feld", 2), col("Wert", 5)};
    // Pairs of printed caption and column name, in printing order. A further field needs only a
    // pair here, as long as the query delivers the column.
    static const QList<QPair<const char*, const char*>> shown{{"Vorname", "FirstName"}, {"Nachname", "LastName"},
        {"Geburtsdatum", "BirthDate"}, {"Geschlecht", "Gender"}, {"Land", "Country"}, {"Ort", "City"}, {"PLZ", "Zip"},
        {"Strasse", "Street"}, {"Telefon", "PhoneNumber"}, {"Handy", "MobileNumber"}, {"Email", "EmailAddress"},
        {"Homepage", "HomePage"}};
    for (const auto& [caption, column] : shown)
        fields.lines.append(row({QString::fromUtf8(caption), t.value(0, QLatin1String(column)).toString()}));
    doc.sections.append(fields);
    ReportSection accounts;
    accounts.heading = QStringLiteral("Accounts");
    accounts.columns = {col("Username", 4), col("Typ", 3), col("Kontostand", 3, true)};
    // No total line follows the balances, unlike in the turnover reports.
    for (int r = 0; r < t.rowCount(); ++r) {
        accounts.lines.append(row({t.value(r, "UserName").toString(), accountType(t.value(r, "AccountType")),
                                   money(t.value(r, "AccountAmount"))}));
    }
    doc.sections.append(accounts);
    return doc;
}

ReportDocument allUsers(const ReportInput& in)
{
    const ResultTable t = in.table(QStringLiteral("RPT_AllUsers"));
    ReportDocument doc = document(in, QStringLiteral("Information für alle User"), true);
    ReportSection s;
    s.columns = {col("Nachname", 4), col("Vorname", 4), col("Geburtsdatum", 3), col("PLZ", 2), col("Ort", 4),
                 col("Strasse", 5), col("Telefon", 4), col("Email", 5)};
    for (int r = 0; r < t.rowCount(); ++r) {
        QStringList cells;
        // The column names must keep the order of the captions above. The values are printed as
        // plain text, so the date of birth does not pass through dateOnly().
        for (const char* c : {"LastName", "FirstName", "BirthDate", "Zip", "City", "Street", "PhoneNumber",
                              "EmailAddress"})
            cells.append(t.value(r, QLatin1String(c)).toString());
        s.lines.append(row(cells));
    }
    QStringList total(s.columns.size());
    total.first() = count(t.rowCount());
    s.lines.append(row(total, Kind::Total));
    doc.sections.append(s);
    return doc;
}

// The heading of an invoice: payment, date, customer and employee from its first row.
ReportDocument invoice(const ReportInput& in, const ResultTable& t)
{
    ReportDocument doc = document(in, QStringLiteral("Rechnung"));
    // Without rows there is no payment to name, so both lines are left out and do not appear with
    // empty values.
    if (!t.isEmpty()) {
        doc.subtitles.append(QStringLiteral("Zahlung: %1").arg(t.value(0, "ID").toString()));
        doc.subtitles.append(QStringLiteral("Datum: %1").arg(dateTime(t.value(0, "PaymentDate"))));
    }
    // Customer and employee are added independently, and either line drops out when its name is
    // empty.
    addPerson(doc, QStringLiteral("Kunde"), name(t, QStringLiteral("UserFirstName"), QStringLiteral("UserLastName")));
    addPerson(doc, QStringLiteral("Mitarbeiter"),
              name(t, QStringLiteral("EmployeeFirstName"), QStringLiteral("EmployeeLastName")));
    return doc;
}

// The line price is taken from the table and not worked out from unit price and quantity. It has
// to stay the last column, because listedWithSum() puts the total there.
ReportDocument orderInvoice(const ReportInput& in)
{
    const ResultTable t = in.table(QStringLiteral("QRY_RPT_OrderInvoice"));
    ReportDocument doc = invoice(in, t);
    doc.sections.append(listedWithSum(
        {col("Ware", 6), col("Einzelpreis", 3, true), col("Menge", 2, true), col("Preis", 3, true)}, t,
        [&](int r) {
            return QStringList{t.value(r, "StockName").toString(), money(t.value(r, "SinglePrice")),
                               number(t.value(r, "Quantity")), money(t.value(r, "Price"))};
        },
        "Price"));
    return doc;
}

// Two money columns stand side by side: the account's balance is shown only, while the amount in
// the last column is what gets added up.
ReportDocument accountInvoice(const ReportInput& in)
{
    const ResultTable t = in.table(QStringLiteral("QRY_RPT_AccountInvoice"));
    ReportDocument doc = invoice(in, t);
    doc.sections.append(listedWithSum(
        {col("Username", 4), col("Typ", 3), col("Kontostand", 3, true), col("Betrag", 3, true)}, t,
        [&](int r) {
            return QStringList{t.value(r, "UserName").toString(), accountType(t.value(r, "AccountType")),
                               money(t.value(r, "AccountAmount")), money(t.value(r, "Amount"))};
        },
        "Amount"));
    return doc;
}

// The last line counts the articles. It adds up neither stock nor prices, so it says nothing about
// the value of the goods. The date of the last delivery is printed as plain text from the table.
ReportDocument wareHouse(const ReportInput& in)
{
    const ResultTable t = in.table(QStringLiteral("RPT_WareHouse"));
    ReportDocument doc = document(in, QStringLiteral("Lagerbestand"));
    ReportSection s;
    s.columns = {col("Ware", 5), col("Beschreibung", 6), col("Einzelpreis", 3, true), col("Bestand", 2, true),
                 col("Letzter Eingang", 4)};
    for (int r = 0; r < t.rowCount(); ++r) {
        s.lines.append(row({t.value(r, "StockName").toString(), t.value(r, "Description").toString(),
                            money(t.value(r, "SinglePrice")), number(t.value(r, "Quantity")),
                            t.value(r, "InputDate").toString()}));
    }
    QStringList total(s.columns.size());
    total.first() = count(t.rowCount());
    s.lines.append(row(total, Kind::Total));
    doc.sections.append(s);
    return doc;
}

// Binds each report name to its layout. Layouts shared by several reports are wrapped in a lambda
// that fixes the query, title and label; the others are entered directly. Report and query names
// are spelled separately and can differ in more than the prefix: RPT_ComputerLog_By_User reads
// QRY_RPT_ComputerLog_BY_User, with another case. Take both from where they are used and do not
// derive one from the other.
LayoutCatalogue makeStandard()
{
    LayoutCatalogue c;
    c.insert(QStringLiteral("RPT_IpLogList"), [](const ReportInput& in) { return callLog(in, false); });
    c.insert(QStringLiteral("RPT_IPLogInvoice"), [](const ReportInput& in) { return callLog(in, true); });
    c.insert(QStringLiteral("RPT_TurnoverEmployee_Detail_Orders"), employeeDetailOrders);
    c.insert(QStringLiteral("RPT_TurnoverUser_Detail_Orders"), userDetailOrders);
    c.insert(QStringLiteral("RPT_TurnoverEmployee_Detail_Accounts"), employeeDetailAccounts);
    c.insert(QStringLiteral("RPT_TurnoverEmployee_Total_Orders"), [](const ReportInput& in) {
        return dailyTotals(in, QStringLiteral("QRY_RPT_TurnoverEmployee_Total_Orders"),
                           employeeTurnover + dash + QStringLiteral("Bestellungen, Nur Summen"),
                           QStringLiteral("Mitarbeiter"));
    });
    c.insert(QStringLiteral("RPT_TurnoverEmployee_Total_Accounts"), [](const ReportInput& in) {
        return dailyTotals(in, QStringLiteral("QRY_RPT_TurnoverEmployee_Total_Accounts"),
                           employeeTurnover + dash + QStringLiteral("Accounts, Nur Summen"),
                           QStringLiteral("Mitarbeiter"));
    });
    c.insert(QStringLiteral("RPT_TurnoverUser_Total_Orders"), [](const ReportInput& in) {
        return dailyTotals(in, QStringLiteral("QRY_RPT_TurnoverUser_Total_Orders"),
                           userTurnover + dash + QStringLiteral("Bestellungen, Nur Summen"), QStringLiteral("User"));
    });
    c.insert(QStringLiteral("RPT_TurnoverUser_Total_Accounts"), userTotalAccounts);
    c.insert(QStringLiteral("RPT_TotalTurnover"), [](const ReportInput& in) {
        // The empty label at the end tells totalTurnover() to leave out the person line.
        return totalTurnover(in, QStringLiteral("Gesamtumsatz"), QStringLiteral("QRY_RPT_TotalTurnover"),
                             QStringLiteral("QRY_Stock_Orders"), QString());
    });
    c.insert(QStringLiteral("RPT_TotalTurnOverUser"), [](const ReportInput& in) {
        return totalTurnover(in, userTurnover + dash + QStringLiteral("Accounts und Bestellungen"),
                             QStringLiteral("QRY_RPT_TotalTurnOverUser"), QStringLiteral("QRY_Stock_Orders_User"),
                             QStringLiteral("User"));
    });
    c.insert(QStringLiteral("RPT_TotalTurnOverEmployee"), [](const ReportInput& in) {
        return totalTurnover(in, employeeTurnover + dash + QStringLiteral("Accounts und Bestellungen"),
                             QStringLiteral("QRY_RPT_TotalTurnOverEmployee"),
                             QStringLiteral("QRY_Stock_Orders_Employee"), QStringLiteral("Mitarbeiter"));
    });
    c.insert(QStringLiteral("RPT_ComputerLog"), [](const ReportInput& in) { return computerLog(in, false); });
    c.insert(QStringLiteral("RPT_ComputerLog_By_User"), [](const ReportInput& in) { return computerLog(in, true); });
    c.insert(QStringLiteral("RPT_Cafe_Load"), cafeLoad);
    c.insert(QStringLiteral("RPT_SingleUserInformation"), singleUser);
    c.insert(QStringLiteral("RPT_AllUsers"), allUsers);
    c.insert(QStringLiteral("RPT_OrderInvoice"), orderInvoice);
    c.insert(QStringLiteral("RPT_AccountInvoice"), accountInvoice);
    c.insert(QStringLiteral("RPT_WareHouse"), wareHouse);
    return c;
}

} // namespace

const LayoutCatalogue& standardLayouts()
{
    // Built at the first call and kept until the program ends, so the reference may be held on to,
    // as CounterReports does with its default argument. The language makes this first construction
    // happen once, even if several threads call at the same time.
    static const LayoutCatalogue all = makeStandard();
    return all;
}

} // namespace cafe::admin::reports
