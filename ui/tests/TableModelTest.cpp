/*
 * Checks how two table models turn results and records into cell texts, headers and raw values. In
 * the model tests a TesterComplaints is built first, then Qt's model tester, and only then does
 * data go in, so an inconsistency the tester finds fails the running test. A shared result and
 * column layout serve several tests, and a helper reads a row back as displayed. The last test
 * checks instead that column widths reach a view's header.
 */
#include "common/RecordString.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/UiApplication.h"
#include "ui/RecordListModel.h"
#include "ui/ResultTableModel.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

using cafe::RecordListModel;
using cafe::RecordString;
using cafe::ResultTable;
using cafe::ResultTableModel;
using cafe::TableColumn;
using cafe::test::LocaleGuard;
using Form = TableColumn::Form;

// Counts the model tester's complaints (it reports through the "qt.modeltest" category) so a test can fail on them.
class TesterComplaints {
public:
    // The count is static because Qt takes a plain function pointer as its handler, which has no
    // object to count in. Starting at 0 keeps one test's complaints out of the next; a second
    // instance alive at the same time would reset the first one's count.
    TesterComplaints() { s_count = 0; m_previous = qInstallMessageHandler(&handle); }
    // Locals are destroyed in reverse order, so a tester declared after this object is gone before
    // its handler is.
    ~TesterComplaints() { qInstallMessageHandler(m_previous); }
    int count() const { return s_count; }

private:
    // Messages of other categories are dropped while this is installed, as nothing passes them on
    // to m_previous. ADD_FAILURE marks the running test as failed without ending it, so a test
    // need not compare count() itself.
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (context.category && QByteArray(context.category).startsWith("qt.modeltest")) {
            ++s_count;
            ADD_FAILURE() << message.toStdString();
        }
    }
    static inline int s_count = 0;
    QtMessageHandler m_previous;
};

const QDateTime when(QDate(2026, 3, 14), QTime(14, 5, 9));

// The rows cover a full record, one with NULL (an invalid QVariant) in three fields, and one with
// a midnight time and a NULL flag.
ResultTable accounts()
{
    return ResultTable({QStringLiteral("ID"), QStringLiteral("UserName"), QStringLiteral("AccountAmount"),
                        QStringLiteral("Created"), QStringLiteral("Locked")},
                       {{qint64(1), QStringLiteral("maier"), 1234.5, when, true},
                        {qint64(2), QVariant(), QVariant(), QVariant(), false},
                        {qint64(3), QStringLiteral("zorn"), 0.125, QDateTime(when.date(), QTime(0, 0)), QVariant()}});
}

// The columns are not in the result's order: they show fields 1, 2, 3, 4 and then 0, the last
// addressed by index instead of name. "accountamount" differs in case from the result's
// "AccountAmount" and must still find it. "Locked" leaves its width unset, which the header test
// relies on.
QList<TableColumn> accountColumns()
{
    return {{.field = QStringLiteral("UserName"), .caption = QStringLiteral("User"), .width = 120},
            {.field = QStringLiteral("accountamount"), .caption = QStringLiteral("Balance"), .width = 80,
             .alignment = Qt::AlignRight | Qt::AlignVCenter, .form = Form::Currency},
            {.field = QStringLiteral("Created"), .caption = QStringLiteral("Created"), .width = 140},
            {.field = QStringLiteral("Locked"), .caption = QStringLiteral("Locked")},
            {.index = 0, .caption = QStringLiteral("No."), .form = Form::Number}};
}

// Reads the display role, where NULL and a missing field both come out as empty strings; telling
// NULL from an empty text takes Qt::UserRole.
QStringList texts(const QAbstractItemModel& model, int row)
{
    QStringList out;
    for (int c = 0; c < model.columnCount(); ++c)
        out << model.index(row, c).data().toString();
    return out;
}

TEST(ResultTableModelTest, ShowsRegionalTextsAndNullAsEmptyUnderTheTester)
{
    cafe::test::uiApplication();
    LocaleGuard guard("de_DE");
    ResultTableModel model(accountColumns());
    // Must come before the tester, whose constructor already runs its checks on the empty model.
    TesterComplaints complaints;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setTable(accounts());

    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 5);
    EXPECT_EQ(texts(model, 0), (QStringList{"maier", QString::fromUtf8("1.234,50 €"), "14.03.2026 14:05:09", "True",
                                            "1"}));
    EXPECT_EQ(texts(model, 1), (QStringList{"", "", "", "False", "2"}));
    // 0.125 lies exactly between 0.12 and 0.13, and the expected text takes the even digit. A
    // midnight time shows the date alone, and a NULL flag stays empty where false shows "False".
    EXPECT_EQ(texts(model, 2), (QStringList{"zorn", QString::fromUtf8("0,12 €"), "14.03.2026", "", "3"}));
    // Qt::UserRole hands out the value behind the text: NULL stays null, and the amount stays the
    // number 1234.5 without grouping or currency sign.
    EXPECT_TRUE(model.index(1, 0).data(Qt::UserRole).isNull());
    EXPECT_EQ(model.index(0, 1).data(Qt::UserRole), QVariant(1234.5));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Balance"));
    EXPECT_EQ(model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
}

TEST(ResultTableModelTest, WithoutColumnsShowsEveryFieldUnderItsNameAndAMissingFieldStaysEmpty)
{
    cafe::test::uiApplication();
    LocaleGuard guard("de_DE");
    ResultTableModel model;
    TesterComplaints complaints;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setTable(accounts());
    EXPECT_EQ(model.columnCount(), 5);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("AccountAmount"));
    // Without a column form the number has no grouping, fixed decimals or currency sign, but keeps
    // the regional decimal comma.
    EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("1234,5"));

    // Replaces the columns while the table stays set. The unknown field still counts as a column,
    // with empty cells.
    model.setColumns({{.field = QStringLiteral("NoSuchField"), .caption = QStringLiteral("X")}});
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.index(0, 0).data().toString(), QString());
}

TEST(ResultTableModelTest, HundredThousandRowsAreOneReset)
{
    cafe::test::uiApplication();
    QList<QVariantList> rows;
    rows.reserve(100000);
    // Rows whose number is a multiple of 7, row 0 included, get a NULL amount; the others get a
    // quarter of their number, so row 10 holds 2.5.
    for (qint64 i = 0; i < 100000; ++i)
        rows.append({i, QStringLiteral("user%1").arg(i), i % 7 ? QVariant(double(i) / 4) : QVariant()});
    ResultTable table({QStringLiteral("ID"), QStringLiteral("UserName"), QStringLiteral("AccountAmount")},
                      std::move(rows));

    ResultTableModel model;
    TesterComplaints complaints;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // The spies are connected before setTable, so they see its signals: one reset pair and no
    // rowsInserted means the content is swapped as a whole, not row by row.
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.setTable(std::move(table));
    EXPECT_EQ(aboutToReset.count(), 1);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(model.rowCount(), 100000);
    EXPECT_EQ(model.index(99999, 1).data().toString(), QStringLiteral("user99999"));
    EXPECT_EQ(model.index(99995, 2).data().toString(), QString()); // 99995 is a multiple of 7: NULL
}

TEST(RecordListModelTest, ShowsFieldsInTheirFormsAndEmptyFieldsAsEmpty)
{
    cafe::test::uiApplication();
    LocaleGuard guard("de_DE");
    // Indexes count a record's fields from 0, so the leading number is not shown. Index 7 lies
    // past the five fields of the longest record and must give empty cells.
    RecordListModel model({{.index = 1, .caption = QStringLiteral("Computer"), .width = 100},
                           {.index = 2, .caption = QStringLiteral("Amount"),
                            .alignment = Qt::AlignRight | Qt::AlignVCenter, .form = Form::Currency},
                           {.index = 3, .caption = QStringLiteral("Since"), .form = Form::DateTime},
                           {.index = 4, .caption = QStringLiteral("Free"), .form = Form::Bool},
                           {.index = 7, .caption = QStringLiteral("Beyond the record")}});
    TesterComplaints complaints;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // The third record is joined from texts and ends after field 2, so its "Since" and "Free"
    // cells have no field behind them.
    model.setRecords({RecordString::fromValues({qint64(1), QStringLiteral("PC01"), 2.5, when, true}),
                      RecordString::fromValues({qint64(2), QStringLiteral("PC02"), QVariant(), QVariant(), false}),
                      RecordString::join({QStringLiteral("3"), QStringLiteral("PC03"), QStringLiteral("not money")})});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(texts(model, 0), (QStringList{"PC01", QString::fromUtf8("2,50 €"), "14.03.2026 14:05:09", "True", ""}));
    EXPECT_EQ(texts(model, 1), (QStringList{"PC02", "", "", "False", ""}));
    // A text that does not read as the column's form shows as it stands.
    EXPECT_EQ(texts(model, 2), (QStringList{"PC03", "not money", "", "", ""}));
    // Column 3 reads field 4, which this record lacks: the value is null, not false.
    EXPECT_TRUE(model.index(2, 3).data(Qt::UserRole).isNull());
}

TEST(RecordListModelTest, HundredThousandRecordsAreOneResetAndColumnsDefaultToTheWidestRecord)
{
    cafe::test::uiApplication();
    QStringList records;
    records.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        records.append(RecordString::join({QString::number(i), QStringLiteral("PC%1").arg(i % 40)}));
    // The only record with three fields comes last, so a column count taken from the first record
    // would give 2 instead of 3. The third column's caption is its number counted from 1, and it
    // stays empty for the shorter records.
    records.append(RecordString::join({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));

    RecordListModel model;
    TesterComplaints complaints;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setRecords(records);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 100001);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("3"));
    EXPECT_EQ(model.index(0, 2).data().toString(), QString());
}

TEST(TableColumnTest, WidthsGoToTheViewsHeader)
{
    cafe::test::uiApplication();
    ResultTableModel model(accountColumns());
    model.setTable(accounts());
    QTableView view;
    view.setModel(&model);
    // Read after setModel, since the header has no sections without a model, and before the widths
    // are applied, so that the column without a width can be shown to keep its size.
    const int before = view.horizontalHeader()->sectionSize(3);
    cafe::applyColumnWidths(view, model.columns());
    EXPECT_EQ(view.horizontalHeader()->sectionSize(0), 120);
    EXPECT_EQ(view.horizontalHeader()->sectionSize(1), 80);
    EXPECT_EQ(view.horizontalHeader()->sectionSize(2), 140);
    EXPECT_EQ(view.horizontalHeader()->sectionSize(3), before);
}

} // namespace
