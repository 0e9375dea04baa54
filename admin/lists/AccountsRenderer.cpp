/*
 * Turns an accounts recordset into a list window whose cells are formatted only when the list asks
 * for them. renderAccounts copies the recordset into a shared table, looks up the field positions
 * and the cafe's rate once, and hands both to the list's source. The loop after that builds no
 * cells: it raises the number of written rows and moves the progress window. Events run meanwhile,
 * so the guarded window pointer is tested before the window or its list is used again.
 */
#include "admin/lists/AccountsRenderer.h"

#include "admin/core/ListWindow.h"
#include "admin/core/StatusPanel.h"
#include "common/Duration.h"
#include "common/Regional.h"

#include <QPointer>

#include <array>
#include <memory>
#include <optional>

namespace cafe::admin {

namespace {

const QString formName = QStringLiteral("frmAccounts");

// Source fields by position, looked up once per render.
struct AccountFields {
    // Position i of names fills index[i], so the names, the enum below and the array size have to
    // change together.
    explicit AccountFields(const ResultTable& table)
    {
        static const std::array<const char*, 12> names = {"ID", "UserID", "DisplayName", "UserName",
            "LastComputer", "AccountType", "AccountAmount", "CurrentRate", "AllowPhoneCalls", "LastLogin",
            "DateExpiring", "LoggedIn"};
        for (size_t i = 0; i < names.size(); ++i)
            index[i] = table.columnIndex(QLatin1String(names[i]));
    }
    enum {
        Id, UserId, DisplayName, UserName, LastComputer, AccountType, Amount, Rate, Phone, LastLogin, Expiring,
        LoggedIn
    };
    std::array<int, 12> index{};
    // The cafe's rate per minute, which a DYNAMIC account logging in now would pay; unknown when it could not be read.
    std::optional<double> cafeRate;
};

// Text goes through the regional number parser, other types through Qt's conversion. A null value
// leaves out untouched, but a failed conversion has already assigned it, so callers go by the
// result.
bool toDouble(const QVariant& value, double& out)
{
    if (value.isNull() || !value.isValid())
        return false;
    bool ok = false;
    out = value.typeId() == QMetaType::QString ? Regional::parseNumber(value.toString(), &ok) : value.toDouble(&ok);
    return ok;
}

// Keeps the day and drops any time; text is parsed as a regional date first. False means that out
// holds no usable date.
bool toDate(const QVariant& value, QDate& out)
{
    if (value.isNull() || !value.isValid())
        return false;
    if (value.typeId() == QMetaType::QDateTime)
        out = value.toDateTime().date();
    else if (value.typeId() == QMetaType::QDate)
        out = value.toDate();
    else
        out = Regional::parseDateTime(value.toString()).date();
    return out.isValid();
}

// A null or invalid value counts as false.
bool isTrue(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return false;
    if (value.typeId() == QMetaType::QString)
        return Regional::parseBool(value.toString());
    return value.toBool();
}

// Case and surrounding blanks do not matter: " dynamic " matches as well.
bool isDynamic(const QVariant& type)
{
    return Regional::valueText(type).trimmed().toUpper() == QLatin1String("DYNAMIC");
}

// Formats one cell from the raw fields. A value that does not convert leaves the text empty, and
// so does a column outside 0 to 10.
Cell cellOf(const ResultTable& table, const AccountFields& fields, int row, int column)
{
    auto field = [&](int which) { return table.value(row, fields.index[size_t(which)]); };
    Cell cell;
    switch (column) {
    case 0:
        cell.text = Regional::valueText(field(AccountFields::Id));
        break;
    case 1:
        cell.text = Regional::valueText(field(AccountFields::UserId));
        break;
    case 2:
        cell.text = Regional::valueText(field(AccountFields::DisplayName));
        break;
    case 3:
        cell.text = Regional::valueText(field(AccountFields::UserName));
        break;
    case 4:
        cell.text = Regional::valueText(field(AccountFields::LastComputer));
        break;
    case 5:
        cell.text = Regional::valueText(field(AccountFields::AccountType));
        break;
    case 6: {
        double amount = 0;
        if (toDouble(field(AccountFields::Amount), amount))
            cell.text = Regional::currencyText(amount);
        break;
    }
    case 7: {
        double amount = 0;
        double rate = 0;
        // As at the workstation: a FLAT account pays its own rate, a DYNAMIC one the cafe's. A DYNAMIC session keeps
        // the cafe rate of its login, which its account holds while logged in (none when it logged in before it
        // was kept there).
        const bool held = toDouble(field(AccountFields::Rate), rate);
        // With 6.00 on a DYNAMIC account, a stored rate of 0.05 and a cafe rate of 0.10, the cell
        // shows 60 minutes while logged out and 120 while logged in. A held rate of 0 counts as
        // none, so the cafe's rate applies then too. Without a known cafe rate the stored one is
        // used, and without either the cell stays empty.
        if (fields.cafeRate && isDynamic(field(AccountFields::AccountType))
            && !(isTrue(field(AccountFields::LoggedIn)) && held && rate != 0))
            rate = *fields.cafeRate;
        else if (!held)
            break;
        // A zero rate has no remaining time and must not reach the division below.
        if (rate == 0)
            cell.text = QStringLiteral("N/A");
        else if (toDouble(field(AccountFields::Amount), amount))
            cell.text = formatMinutes(amount / rate);
        break;
    }
    case 8:
        // Picture 0 stands for allowed, 1 for everything else, a null field included.
        cell.icon = isTrue(field(AccountFields::Phone)) ? 0 : 1;
        break;
    case 9:
        cell.text = Regional::valueText(field(AccountFields::LastLogin));
        break;
    case 10: {
        QDate expiring;
        // The day before the stored date is shown: a stored 1 March 2023 appears as 28 February
        // 2023.
        if (toDate(field(AccountFields::Expiring), expiring))
            cell.text = Regional::dateOnlyText(expiring.addDays(-1));
        break;
    }
    default:
        break;
    }
    return cell;
}

} // namespace

QList<ListColumn> accountsColumns()
{
    return {{QStringLiteral("ID"), 0}, {QStringLiteral("UserID"), 0}, {QStringLiteral("Name"), 2000},
        {QStringLiteral("Username"), 1500}, {QStringLiteral("PC"), 1500}, {QStringLiteral("Typ"), 1440},
        {QStringLiteral("Betrag"), 1500}, {QStringLiteral("Zeit"), 1500}, {QStringLiteral("Telefonie"), 1000},
        {QStringLiteral("Letzter Login"), 1440}, {QStringLiteral("Ablaufdatum"), 1500}};
}

Cell accountsCell(const ResultTable& accounts, int row, int column)
{
    // No cafe rate is set here, so the time of a DYNAMIC account is worked out from its stored
    // rate. The field positions are looked up again on each call, which is why renderAccounts
    // keeps its own shared lookup instead.
    return cellOf(accounts, AccountFields(accounts), row, column);
}

void renderAccounts(ResultTable& accounts, RenderServices& services)
{
    if (accounts.isEmpty()) {
        // Read again in place (after a change made elsewhere, or its own refresh), the list says that nothing is left
        // instead of closing under a message over the window the cashier works in.
        if (ListWindow* kept = endEmptyRead(services, formName, QStringLiteral("Keine Accounts zum anzeigen.")))
            showCountedView(*kept, 0, services.clock.now());
        return;
    }

    // The window may be closed while events run during the loop; it is then left alone.
    QPointer<ListWindow> window = &services.windows.window(formName);
    window->BlockDisplay();
    ListModel& list = window->list();
    if (list.columns().isEmpty())
        list.setColumns(accountsColumns());
    // The source outlives this call and the caller's recordset is emptied below, so the cells read
    // from a copy they own together.
    auto table = std::make_shared<const ResultTable>(accounts);
    auto readFields = std::make_shared<AccountFields>(*table);
    // Read once, so that all rows of this rendering are priced with the same rate.
    if (services.cafeRate)
        readFields->cafeRate = services.cafeRate();
    std::shared_ptr<const AccountFields> fields = readFields;
    list.setSource([table, fields](int row, int column) { return cellOf(*table, *fields, row, column); });

    const int count = table->rowCount();
    RenderProgress progress(services, count);

    ProgressCounter counter(100, 200);
    // This may already close the window, so the loop tests the pointer before its first row.
    services.processEvents();
    int written = 0;
    for (int row = 1; row <= count && window; ++row) {
        written = row;
        if (!counter.stepDue())
            continue;
        // Rows become visible in batches, only when a progress step is due; the row numbers here
        // count from 1, those of the table from 0.
        list.setWrittenRows(written);
        if (!progress.step(row, QStringLiteral("Anzeige: ")
                + Regional::valueText(table->value(row - 1, fields->index[AccountFields::UserName]))))
            break;
        counter.reset();
    }

    progress.close();
    // Emptied before the window test, so the caller gets an empty recordset back even when the
    // window is gone.
    accounts = ResultTable();
    if (!window)
        return;
    // Publishes the rows since the last due step. After an early stop this is the row reached,
    // while the count passed on below is still that of the whole table.
    list.setWrittenRows(written);

    showCountedView(*window, count, services.clock.now());
    services.status.setPanelText(3,
        QStringLiteral("Sie sehen jetzt Accounts ihres Cafes. Doppelklicken sie einen Eintrag um diesen zu bearbeiten."));
    // Ends the blocking begun with BlockDisplay; every path that still has the window must come
    // through here.
    window->relaseDisplay();
    window->show();
}

} // namespace cafe::admin
