/*
 * Runs the menu's data operations in one shared frame: ask, execute, then report success or show
 * an error box. A command hands guarded a lambda that works through a clsData built on the
 * context, so a std::exception from the data layer ends there and becomes a false result. The
 * context and the prompter are held by reference and must outlive this object. ReadNetworkCafes
 * uses the same frame but returns a list instead of the result.
 */
#include "balance/core/DataCommands.h"

#include "balance/core/BalanceError.h"
#include "common/Prompter.h"

namespace cafe::balance {

DataCommands::DataCommands(const BalanceContext& context, Prompter& prompter)
    : m_ctx(context), m_prompter(prompter)
{
}

bool DataCommands::ConfirmOperation()
{
    return m_prompter.ask(Question{Icon::Exclamation, applicationTitle(),
                                   QStringLiteral("This operation cannot be undone. Are you sure you want to execute?"),
                                   Buttons::YesNo, 0})
           == Answer::Yes;
}

void DataCommands::ShowSuccessMessage()
{
    m_prompter.tell(QStringLiteral("The operation has been successfully completed"), applicationTitle(),
                    Icon::Information);
}

void DataCommands::ShowNotPossibleMessage()
{
    m_prompter.tell(QStringLiteral("This operation is not possible in current context"), applicationTitle(),
                    Icon::Critical);
}

void showFailure(Prompter& prompter, const QString& source, const QString& description)
{
    prompter.tell(source + QStringLiteral("\r\n") + description, applicationTitle(), Icon::Critical);
}

template <typename F>
bool DataCommands::guarded(bool confirm, bool success, F&& operation)
{
    // A refusal returns false just as a failure does; the result alone does not tell them apart.
    if (confirm && !ConfirmOperation())
        return false;
    try {
        operation();
    } catch (const std::exception&) {
        // std::current_exception keeps the thrown object's own type, so failureOf does not get a
        // bare std::exception.
        const Failure failure = failureOf(std::current_exception());
        showFailure(m_prompter, failure.source, failure.description);
        return false;
    }
    if (success)
        ShowSuccessMessage();
    return true;
}

bool DataCommands::RunBalanceProduction()
{
    return guarded(true, true, [&] {
        // Reset inside the lambda, so a refused confirmation leaves the earlier log as it was.
        if (m_ctx.log)
            m_ctx.log->resetLog();
        clsData(m_ctx).BalanceProduction(m_ctx.productionDatabase, m_ctx.paths.networkDatabase());
    });
}

bool DataCommands::RunBalanceDeleteNext()
{
    return guarded(true, true, [&] {
        if (m_ctx.log)
            m_ctx.log->resetLog();
        clsData(m_ctx).BalanceDeleteNext(m_ctx.productionDatabase, m_ctx.paths.networkDatabase());
    });
}

bool DataCommands::RunClearProductionBalanceFlags()
{
    return guarded(true, true, [&] { clsData(m_ctx).ClearProductionBalanceFlags(m_ctx.productionDatabase); });
}

bool DataCommands::RunCollectData(bool fullBalance)
{
    return guarded(true, true, [&] {
        clsData(m_ctx).CollectData(m_ctx.productionDatabase, m_ctx.paths.balanceDatabase(), fullBalance);
    });
}

bool DataCommands::RunCompactBalanceDatabase()
{
    // The one command here that reports success without asking first.
    return guarded(false, true, [&] { clsData(m_ctx).compactBalanceDatabase(m_ctx.paths.balanceDatabase()); });
}

bool DataCommands::RunDeleteBalanceData()
{
    return guarded(true, true, [&] { clsData(m_ctx).deleteBalanceData(m_ctx.paths.balanceDatabase()); });
}

bool DataCommands::RunMergeNetworkData(const QString& cafeId)
{
    return guarded(true, true, [&] {
        clsData data(m_ctx);
        // Both steps share one guarded call: a rebuild that throws also skips the merge, and the
        // user sees a single box.
        data.RebuildNetworkDatabase();
        data.MergeNetworkData(cafeId);
    });
}

bool DataCommands::RunSetDateLastmodified(const QStringList& ids, const QString& targetType,
                                          const QString& objectType)
{
    return guarded(true, true, [&] {
        // The text must match exactly; a target type other than "Balance DB" selects the
        // production database.
        const QString locator =
            targetType == QLatin1String("Balance DB") ? m_ctx.paths.balanceDatabase() : m_ctx.productionDatabase;
        clsData(m_ctx).setDateLastmodified(ids, locator, targetType, objectType);
    });
}

bool DataCommands::ShowProductionData(RecordsetView& view, const QString& objectType)
{
    return guarded(false, false, [&] {
        // The rows are read before the view is touched, so a failed read leaves the list as it
        // was.
        const ResultTable rows = clsData(m_ctx).getProductionData(m_ctx.productionDatabase, objectType);
        view.renderRecordset(QStringLiteral("Production DB"), rows, objectType);
    });
}

bool DataCommands::ShowBalanceData(RecordsetView& view, const QString& objectType)
{
    return guarded(false, false, [&] {
        const ResultTable rows = clsData(m_ctx).getBalanceData(m_ctx.paths.balanceDatabase(), objectType);
        view.renderRecordset(QStringLiteral("Balance DB"), rows, objectType);
    });
}

QList<NetworkCafe> DataCommands::ReadNetworkCafes()
{
    // Declared outside the lambda and returned whatever guarded reports, so after a failure the
    // caller gets the cafes gathered up to then.
    QList<NetworkCafe> cafes;
    guarded(false, false, [&] {
        const ResultTable rows =
            clsData(m_ctx).getProductionData(m_ctx.productionDatabase, QStringLiteral("Network Cafes"));
        // This concerns a table without rows. A table with inactive cafes alone gives an empty
        // list and no error.
        if (rows.isEmpty())
            throw BalanceError(BalanceError::noNetworkCafes, QStringLiteral("No Network Cafe(s) on Production Database"));
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QVariant active = rows.value(r, QStringLiteral("Active"));
            // NULL counts as inactive. The test comes before the CafeID check, so an inactive cafe
            // with an unusable ID causes no box.
            if (!active.isValid() || active.isNull() || !active.toBool())
                continue;
            NetworkCafe cafe;
            cafe.CafeID = rows.value(r, QStringLiteral("CafeID")).toString();
            if (!isUsableCafeId(cafe.CafeID)) {
                // Shown directly instead of thrown, since a throw would end the loop and lose the
                // cafes after this one.
                showFailure(m_prompter, applicationTitle(), unusableCafeIdText(cafe.CafeID));
                continue;
            }
            cafe.CafeLongName = rows.value(r, QStringLiteral("CafeLongName")).toString();
            cafe.IPAddress = rows.value(r, QStringLiteral("IPAddress")).toString();
            cafe.Port = rows.value(r, QStringLiteral("Port")).toString();
            cafe.IsLocal = rows.value(r, QStringLiteral("IsLocal")).toBool();
            cafes << cafe;
        }
    });
    return cafes;
}

} // namespace cafe::balance
