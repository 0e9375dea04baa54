#pragma once

#include "balance/core/BalanceData.h"
#include "platform/ResultTable.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace cafe {
class Prompter;
}

namespace cafe::balance {

// The main list as the data views fill it; the main window implements it.
class RecordsetView {
public:
    virtual ~RecordsetView() = default;
    virtual void renderRecordset(const QString& targetType, const ResultTable& rows, const QString& objectType) = 0;
};

// The error box of the balance: source, CRLF, description.
void showFailure(Prompter& prompter, const QString& source, const QString& description);

// The menu's data commands: confirmation, one data operation, success message, or one error box
// (source, CRLF, description). Each returns true when the operation ran and succeeded.
class DataCommands {
public:
    DataCommands(const BalanceContext& context, Prompter& prompter);

    bool RunBalanceProduction();
    bool RunBalanceDeleteNext();
    bool RunClearProductionBalanceFlags();
    bool RunCollectData(bool fullBalance);
    bool RunCompactBalanceDatabase();
    bool RunDeleteBalanceData();
    bool RunMergeNetworkData(const QString& cafeId);
    bool RunSetDateLastmodified(const QStringList& ids, const QString& targetType, const QString& objectType);
    bool ShowProductionData(RecordsetView& view, const QString& objectType);
    bool ShowBalanceData(RecordsetView& view, const QString& objectType);
    // The active cafes; an empty table shows error 31000 and an unusable CafeID a clear error, leaving it out.
    QList<NetworkCafe> ReadNetworkCafes();

    bool ConfirmOperation();
    void ShowSuccessMessage();
    void ShowNotPossibleMessage();

private:
    template <typename F>
    bool guarded(bool confirm, bool success, F&& operation);

    const BalanceContext& m_ctx;
    Prompter& m_prompter;
};

// The menu's data procedures under their established module name.
using modData = DataCommands;

} // namespace cafe::balance
