/*
 * Puts tariff settings on screen: special offers and the client configuration into dialog fields,
 * the progressive rate into a two-column list shown modal. The parts share no state and differ in
 * how they treat a value that does not convert. fillSpecialOffer stops with the render error,
 * progressiveRateCell leaves the cell blank, and fillClientConfig falls back to a start value and
 * goes on.
 */
#include "admin/core/ListWindow.h"
#include "admin/lists/GridWidth.h"
#include "admin/lists/SalesFields.h"
#include "admin/lists/SalesLists.h"
#include "common/Regional.h"

#include <memory>

namespace cafe::admin {

namespace {

const QString progressiveForm = QStringLiteral("frmProgressiveRate");

} // namespace

// ---- special offers -----------------------------------------------------------------------------------------

QStringList specialOfferGroups()
{
    // The position counts: offer record 0 fills the EveryDay fields, record 1 those of Mo, and so
    // on. The texts are also part of the dialog's field names.
    return {QStringLiteral("EveryDay"), QStringLiteral("Mo"), QStringLiteral("Di"), QStringLiteral("Mi"),
        QStringLiteral("Do"), QStringLiteral("Fr"), QStringLiteral("Sa"), QStringLiteral("So")};
}

FillOutcome fillSpecialOffer(const QStringList& offers, FieldForm& dialog, RenderServices& services)
{
    const QStringList groups = specialOfferGroups();
    auto fail = [&] {
        services.prompter.tell(renderErrorText(), programTitle(), Icon::Critical);
        return FillOutcome::Failed;
    };
    for (int i = 0; i < offers.size(); ++i) {
        bool complete = false;
        const QStringList f = recordFields(offers.at(i), 5, &complete);
        if (!complete)
            return fail();
        const auto active = truthOf(f.at(4));
        if (!active)
            return fail();
        QString times[2];
        for (int t = 0; t < 2; ++t) {
            // An empty time is accepted and shows as midnight; a time that is there but does not
            // convert fails the fill.
            if (f.at(t).isEmpty()) {
                times[t] = QStringLiteral("00:00");
                continue;
            }
            const auto time = timeOf(f.at(t));
            if (!time)
                return fail();
            times[t] = shortTimeText(*time);
        }
        // The check comes after the conversions, so a ninth record writes nothing but still fails
        // the fill when it cannot be read.
        if (i >= groups.size())
            continue; // the window has eight groups
        const QString& g = groups.at(i);
        // For Mo the names become cboMoStartTime, cboMoEndTime, txtMoRate, txtMoFile and
        // chkMoActivate. Groups written before a failing record keep their new values.
        dialog.setField(QStringLiteral("cbo%1StartTime").arg(g), times[0]);
        dialog.setField(QStringLiteral("cbo%1EndTime").arg(g), times[1]);
        dialog.setField(QStringLiteral("txt%1Rate").arg(g), f.at(2));
        dialog.setField(QStringLiteral("txt%1File").arg(g), f.at(3));
        dialog.setField(QStringLiteral("chk%1Activate").arg(g), *active);
    }
    return offers.isEmpty() ? FillOutcome::Empty : FillOutcome::Filled;
}

// ---- progressive rate ---------------------------------------------------------------------------------------

Cell progressiveRateCell(const QString& entry, int column)
{
    const QStringList f = recordFields(entry, 2);
    Cell cell;
    if (column == 0) {
        if (const auto minutes = numberOf(f.at(0)))
            cell.text = Regional::numberText(*minutes);
    } else if (column == 1) {
        if (const auto money = numberOf(f.at(1)))
            cell.text = Regional::currencyText(*money);
    }
    return cell;
}

void renderProgressiveRate(const QStringList& entries, RenderServices& services, SalesWindows& screen)
{
    ListWindow& window = services.windows.window(progressiveForm);
    ListModel& grid = window.list();
    grid.clear(sharedColumns(window, SalesWindows::designGridWidthTwips(), [](int gridTwips) {
        // Two equal halves: a grid of 12000 twips gives 6000 each.
        const int width = int(Regional::roundHalfEven(gridTwips / 2.0, 0));
        return QList<ListColumn>{{QStringLiteral("Zeit [Min]"), width}, {QStringLiteral("Betrag"), width}};
    }));
    auto rows = std::make_shared<const QStringList>(entries);
    // The source reads rows by index with no range test of its own, so the row count set next must
    // be the size of this same list.
    grid.setSource([rows](int row, int column) { return progressiveRateCell(rows->at(row), column); });
    grid.setWrittenRows(int(rows->size()));
    grid.setCurrentRow(-1);
    // Returns when the user has closed the window, which is then unloaded, so window and grid must
    // not be used after this.
    screen.showModal(window);
}

// ---- client configuration -----------------------------------------------------------------------------------

FillOutcome fillClientConfig(const QString& config, FieldForm& dialog)
{
    const QStringList f = recordFields(config, 15);
    // A field that does not convert keeps its start value: empty, 0 or false.
    auto truth = [&](int i) { return truthOf(f.at(i)).value_or(false); };
    // A price that does not convert becomes 0; others pass through single precision and are
    // rounded to two decimals, so 1.239 becomes 1.24.
    auto pagePrice = [&](int i) {
        const auto price = numberOf(f.at(i));
        if (!price)
            return QStringLiteral("0");
        const float single = float(*price);
        return Regional::numberText(Regional::roundHalfEven(double(single), 2));
    };
    const bool standard = truth(4);
    QString option;
    // 0 is Logoff and 2 is Restart; every other number, 1 included, is Shutdown. A value that does
    // not convert counts as 0 and so gives Logoff.
    switch (wholeNumberOf(f.at(8)).value_or(0)) {
    case 0:
        option = QStringLiteral("Logoff");
        break;
    case 2:
        option = QStringLiteral("Restart");
        break;
    default:
        option = QStringLiteral("Shutdown");
        break;
    }

    dialog.setField(QStringLiteral("txtDisclaimer"), f.at(0));
    dialog.setField(QStringLiteral("chkActivateDisclaimer"), truth(1));
    dialog.setField(QStringLiteral("optStandard"), standard);
    dialog.setField(QStringLiteral("optAdvanced"), !standard);
    dialog.setField(QStringLiteral("txtConfigString"), f.at(2));
    dialog.setField(QStringLiteral("txtCalculationBase"), Regional::numberText(numberOf(f.at(3)).value_or(0.0)));
    // With no readable time the box is left untouched, unlike the other fields, which are written
    // in every case.
    if (const auto shutDown = timeOf(f.at(5)))
        dialog.setField(QStringLiteral("cboShutDownTime"), shortTimeText(*shutDown));
    dialog.setField(QStringLiteral("txtShutDownWarning"), f.at(6));
    dialog.setField(QStringLiteral("chkAutoShutDown"), truth(7));
    dialog.setField(QStringLiteral("cboShutDownOption"), option);
    dialog.setField(QStringLiteral("cboColorPrinter"), f.at(10));
    dialog.setField(QStringLiteral("txtColorPagePrice"), pagePrice(11));
    dialog.setField(QStringLiteral("cboBlackWhitePrinter"), f.at(12));
    dialog.setField(QStringLiteral("txtBWPagePrice"), pagePrice(13));
    dialog.setField(QStringLiteral("chkActivatePrintManagement"), truth(14));
    dialog.setField(QStringLiteral("chkBookCallsOnly"), truth(9));
    return FillOutcome::Filled;
}

} // namespace cafe::admin
