/*
 * Covers the lists and dialogs around the workstations: computers, telephone prefixes, advertising
 * pages, programs and report programs. Builders make record strings, render functions put them
 * into list windows found by form name, and fill functions write the same records into a
 * RecordingForm. The lists differ in how they meet a bad field: computers stop with an error and
 * stay hidden, while prefixes, pages and programs leave the cell empty or show the offline
 * picture. The take functions carry the current row's ID from a grid into ModGlobal, which is
 * global state and is cleared before each test.
 */
#include "admin/core/ModGlobal.h"
#include "admin/lists/ApplicationsRenderer.h"
#include "admin/lists/ComputersRenderer.h"
#include "admin/lists/PhoneNumbersRenderer.h"
#include "admin/lists/ReportingPackagesFiller.h"
#include "admin/lists/ScreenSaverRenderer.h"
#include "admin/lists/WorkstationSelection.h"
#include "admin/lists/tests/RenderFixture.h"
#include "common/RecordString.h"
#include "common/TextBuilder.h"

#include <QAbstractItemModelTester>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

using test::RecordingForm;

QString record(const QStringList& fields)
{
    return RecordString::join(fields);
}

// Seven fields with the enabled flag last. An eighth field, the out-of-order word, is optional and
// is added by the tests that need it.
QString computer(int id, const QString& name = QStringLiteral("PC01"), const QString& enabled = QStringLiteral("True"))
{
    return record({QString::number(id), name, QStringLiteral("Pentium III"), QStringLiteral("800 MHz"),
        QStringLiteral("256 MB"), QStringLiteral("20 GB"), enabled});
}

QStringList computers(int n)
{
    QStringList list;
    // The number is padded to two digits, PC01 to PC10, and the ID is the same number without
    // padding, so row n holds ID n + 1.
    for (int i = 1; i <= n; ++i)
        list << computer(i, QStringLiteral("PC%1").arg(i, 2, 10, QLatin1Char('0')));
    return list;
}

// The Prefix field itself is fixed at 0049; only the fields around it vary.
QString prefix(const QString& id, const QString& price, const QString& providerPrice = QStringLiteral("0"),
    const QString& description = QStringLiteral("Festnetz"))
{
    return record({id, QStringLiteral("0049"), price, providerPrice, description});
}

// The display time is fixed at 30 and the user time-out at 120, so a mix-up of the two shows in a
// cell.
QString site(int id, const QString& url, const QString& enable = QStringLiteral("True"))
{
    return record({QString::number(id), url, QStringLiteral("30"), QStringLiteral("120"), enable});
}

QString application(const QString& id, const QString& computerId, const QString& name, const QString& exe)
{
    return record({id, computerId, name, exe});
}

// A row's texts as its cells show them; a writer of every cell (the column fit, the export) must get the same.
QStringList rowTexts(const ListWindow& w, int row)
{
    QStringList texts;
    for (int c = 0; c < w.list().columnCount(); ++c) {
        texts << w.list().cell(row, c).text;
        // A new builder for each cell, as the text is compared cell by cell. A difference is
        // reported with its place and the rest of the row is still checked.
        TextBuilder written;
        w.list().appendText(row, c, written);
        EXPECT_EQ(written.toString(), texts.last()) << "row " << row << ", column " << c;
    }
    return texts;
}

class WorkstationListsTest : public test::RenderFixture {
protected:
    // ModGlobal outlives a single test, so IDs left by an earlier one would otherwise still be
    // set.
    void SetUp() override { ModGlobal::clear(); }

    // Gives a window the caption a render starts from. Without a context the window keeps the one
    // it has, which is different from setting an empty one.
    ListWindow& opened(const QString& formName, const QString& caption, const QString* context = nullptr)
    {
        ListWindow& w = windows.window(formName);
        w.setCaption(caption);
        if (context)
            w.setContext(*context);
        return w;
    }
};

// --- computers

TEST_F(WorkstationListsTest, OneComputerGivesOneRowProgressToTwoAndItsCount)
{
    ListWindow& w = opened(QStringLiteral("frmComputers"), QStringLiteral("Alle Computer"));
    QAbstractItemModelTester tester(&w.list(), QAbstractItemModelTester::FailureReportingMode::Warning);
    double maximum = 0;
    // The maximum is taken while the renderer is at work, when the run is set up and not yet over.
    onEvents = [&] { maximum = progress.maximum(); };
    renderComputers({computer(7)}, services);

    EXPECT_EQ(w.caption(), QStringLiteral("Alle Computer [1]"));
    ASSERT_EQ(w.list().rowCount(), 1);
    ASSERT_EQ(w.list().columnCount(), 7);
    // The last cell has no text: the state of the computer is shown by its picture.
    EXPECT_EQ(rowTexts(w, 0), (QStringList{QStringLiteral("7"), QStringLiteral("PC01"), QStringLiteral("Pentium III"),
                                  QStringLiteral("800 MHz"), QStringLiteral("256 MB"), QStringLiteral("20 GB"), QString()}));
    EXPECT_EQ(w.list().cell(0, ComputerColumns::Active).icon, picOnline);
    EXPECT_EQ(w.list().cell(0, ComputerColumns::Active).alignment, Qt::AlignCenter);
    EXPECT_EQ(w.list().cell(0, ComputerColumns::ID).alignment, Qt::AlignLeft | Qt::AlignVCenter);
    // One row gives one step with the value 1, and the maximum below is the number of rows plus
    // one.
    EXPECT_EQ(progressAtEvents, std::vector<int>{1});
    EXPECT_EQ(maximum, 2);
    EXPECT_EQ(progress.minimum(), 1);
    EXPECT_EQ(progress.lblRender(), QStringLiteral("Anzeige: PC01"));
    EXPECT_FALSE(progress.isVisible());
    // The run has to be ended as well as hidden; a run left busy would outlive the list it belongs
    // to.
    EXPECT_FALSE(progress.isBusy());
    EXPECT_EQ(w.list().currentRow(), -1);
    EXPECT_TRUE(w.isShown());
    EXPECT_TRUE(w.lblMessage().isEmpty());
    // No status text of its own: the progress window's wait text goes with it, and panel 3 is as it was before.
    EXPECT_EQ(panels.panelText(3), QString());
    QStringList titles;
    for (const auto& c : w.list().columns())
        titles << c.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("ID"), QStringLiteral("Computername"), QStringLiteral("Prozessor"),
                          QStringLiteral("Taktfrequenz"), QStringLiteral("Ram"), QStringLiteral("HD"),
                          QStringLiteral("Aktiv")}));
    prompter.expectEmpty();
}

// The picture shows the staff's switch and, apart from it, the workstation's own word that it is out of order; a
// record without that word reads as in order.
TEST_F(WorkstationListsTest, ComputerEnabledPicture)
{
    struct Case {
        QString enabled;
        // No value means that the record ends after its seventh field, which is not the same as an
        // eighth field with "False".
        std::optional<QString> outOfOrder;
        int picture;
    };
    // The flag is read without regard to case and also as a number: "false" and "0" are off, "-1"
    // is on. Together with the out-of-order word this gives four pictures, so a computer that is
    // switched off and out of order can be told from one that is just switched off.
    for (const Case& c : {Case{QStringLiteral("True"), {}, picOnline}, Case{QStringLiteral("False"), {}, picOffline},
             Case{QStringLiteral("false"), {}, picOffline}, Case{QStringLiteral("-1"), {}, picOnline},
             Case{QStringLiteral("0"), {}, picOffline}, Case{QStringLiteral("True"), QStringLiteral("False"), picOnline},
             Case{QStringLiteral("True"), QStringLiteral("True"), picOutOfOrder},
             Case{QStringLiteral("False"), QStringLiteral("True"), picOfflineOutOfOrder},
             Case{QStringLiteral("False"), QStringLiteral("False"), picOffline}}) {
        // Names the case in the failure text, such as "False/none".
        const QString shown = c.enabled + QLatin1Char('/') + c.outOfOrder.value_or(QStringLiteral("none"));
        ListWindow& w = opened(QStringLiteral("frmComputers"), QStringLiteral("Alle Computer"));
        QString record = computer(1, QStringLiteral("PC01"), c.enabled);
        // Added behind the joined record with the separator, which gives the same text as a join
        // of eight fields.
        if (c.outOfOrder)
            record += RecordString::separator() + *c.outOfOrder;
        renderComputers({record}, services);
        EXPECT_EQ(w.list().cell(0, ComputerColumns::Active).icon, c.picture) << shown.toStdString();
        EXPECT_TRUE(w.list().cell(0, ComputerColumns::Active).text.isEmpty());
        // HD is the last text field before the flags; it must not take in what follows when the
        // record grows by a field.
        EXPECT_EQ(w.list().cell(0, ComputerColumns::HD).text, QStringLiteral("20 GB")) << shown.toStdString();
    }
}

TEST_F(WorkstationListsTest, CancelAfterRowThreeOfTenKeepsThreeRowsAndTheFullCount)
{
    QStringList prefixes;
    // The IDs count from 1, so the row at index n is expected to hold n + 1.
    for (int i = 1; i <= 10; ++i)
        prefixes << prefix(QString::number(i), QStringLiteral("0,1"));
    struct Case {
        const char* form;
        std::function<void()> render;
        int columns;
    };
    for (const Case& c : {Case{"frmComputers", [&] { renderComputers(computers(10), services); }, 7},
             Case{"frmPhoneNumbers", [&] { renderPhoneNumbers(prefixes, services); }, 5}}) {
        SCOPED_TRACE(c.form);
        ListWindow& w = opened(QString::fromLatin1(c.form), QStringLiteral("Liste"));
        // The button is pressed while row 3 is written: the step after row 3 sees it.
        onEvents = [&] {
            // While row 3 is written the progress still has the value 2, set after row 2. The step
            // after row 3 reads the flag and ends the loop, so row 4 is not begun.
            if (progress.value() == 2)
                progress.cmdCancel_Click();
        };
        c.render();
        onEvents = nullptr;

        // The rows are laid out before they are filled, so a cancel leaves seven empty ones and
        // not a shorter grid.
        ASSERT_EQ(w.list().rowCount(), 10);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(w.list().cell(row, 0).text, QString::number(row + 1));
        for (int row = 3; row < 10; ++row)
            EXPECT_EQ(rowTexts(w, row), QStringList(c.columns, QString())) << row;
        // An icon of -1 means no picture. An empty text alone would not show that the Active cell
        // of a computer was left alone.
        EXPECT_EQ(w.list().cell(3, c.columns - 1).icon, -1);
        EXPECT_EQ(w.caption(), QStringLiteral("Liste [10]"));
        EXPECT_FALSE(progress.isVisible());
        EXPECT_FALSE(progress.isBusy());
        EXPECT_TRUE(w.isShown());
    }
}

TEST_F(WorkstationListsTest, ColumnWidthsFollowTheGridWidthAtFilling)
{
    struct Case {
        int gridWidth;
        int column;
    };
    // 6003 / 6 = 1000.5 rounds to the even 1000; 6009 / 6 = 1001.5 to 1002.
    for (const Case& c : {Case{7200, 1200}, Case{7000, 1167}, Case{6003, 1000}, Case{6009, 1002}}) {
        // The six visible columns share the width the grid has at the time of the render, so 7000
        // / 6 = 1166.67 gives 1167. The width has to be set before each render; a later change is
        // not part of this test.
        ListWindow& w = opened(QStringLiteral("frmComputers"), QStringLiteral("Alle Computer"));
        setGridWidthTwips(w, c.gridWidth);
        renderComputers(computers(2), services);
        ASSERT_EQ(w.list().columns().size(), 7);
        // The hidden ID column takes no share of the width.
        EXPECT_EQ(w.list().columns().at(0).widthTwips, 0);
        for (int k = 1; k < 7; ++k)
            EXPECT_EQ(w.list().columns().at(k).widthTwips, c.column) << c.gridWidth << " column " << k;
    }
}

TEST_F(WorkstationListsTest, UnreadableComputerStopsWithTheRenderErrorKeepingEarlierRows)
{
    struct Case {
        const char* what;
        QString bad;
    };
    const QString sep = RecordString::separator();
    // The record must have seven or eight fields, a number as its ID and flags that read as truth
    // values. Six or nine fields fail just as a wrong value does, and in each case the same
    // message appears.
    for (const Case& c : {Case{"Enabled not a truth value", computer(3, QStringLiteral("PC03"), QStringLiteral("ja"))},
             Case{"six fields", QStringLiteral("3") + sep + QStringLiteral("PC03") + sep + QStringLiteral("x") + sep +
                                    QStringLiteral("x") + sep + QStringLiteral("x") + sep + QStringLiteral("x")},
             Case{"ID not a number", computer(3).replace(0, 1, QStringLiteral("x"))},
             Case{"an eighth field that is no truth value", computer(3) + sep + QStringLiteral("more")},
             Case{"a ninth field", computer(3) + sep + QStringLiteral("False") + sep + QStringLiteral("False")}}) {
        // A fresh window for each case: rows or a shown state left by the case before would blur
        // the checks below.
        windows.unload(QStringLiteral("frmComputers"));
        ListWindow& w = opened(QStringLiteral("frmComputers"), QStringLiteral("Alle Computer"));
        // One answer for each case, because the renderer asks once and then stops.
        prompter.answer(Answer::Ok);
        // The bad record is the third of four, so there are rows before it to keep.
        renderComputers({computer(1), computer(2), c.bad, computer(4)}, services);

        EXPECT_EQ(prompter.lastQuestion().text,
            QStringLiteral("Ein unbekannter Fehler ist während der Erstellung der Anzeige aufgetreten."))
            << c.what;
        EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
        EXPECT_EQ(prompter.lastQuestion().title, QStringLiteral("Zorvane"));
        EXPECT_EQ(w.list().cell(0, 0).text, QStringLiteral("1")) << c.what;
        EXPECT_EQ(w.list().cell(1, 0).text, QStringLiteral("2")) << c.what;
        // The whole row is empty, even where the flag at the end is what failed. The record is
        // therefore read in full before its first cell is written.
        EXPECT_EQ(rowTexts(w, 2), QStringList(7, QString())) << c.what;
        // The count is added after the rows are done, so a list that failed keeps the bare caption
        // and is not shown.
        EXPECT_EQ(w.caption(), QStringLiteral("Alle Computer")) << c.what;
        EXPECT_FALSE(w.isShown()) << c.what;
        EXPECT_FALSE(progress.isVisible());
        EXPECT_FALSE(progress.isBusy());
    }
    prompter.expectEmpty();
}

TEST_F(WorkstationListsTest, RenderingTwiceRebuildsTheGridWithOneCount)
{
    ListWindow& w = opened(QStringLiteral("frmComputers"), QStringLiteral("Alle Computer"));
    renderComputers(computers(3), services);
    // The caption is set back because the count is added to the text the window has; the rows need
    // no such help and are rebuilt.
    w.setCaption(QStringLiteral("Alle Computer"));
    renderComputers(computers(2), services);
    EXPECT_EQ(w.caption(), QStringLiteral("Alle Computer [2]"));
    EXPECT_EQ(w.list().rowCount(), 2);
}

TEST_F(WorkstationListsTest, FillComputerWritesTheDialogFieldsInOrder)
{
    struct Case {
        QString enabled;
        bool ticked;
    };
    for (const Case& c : {Case{QStringLiteral("True"), true}, Case{QStringLiteral("False"), false}}) {
        RecordingForm form;
        EXPECT_EQ(fillComputer({computer(4, QStringLiteral("PC04"), c.enabled)}, form, prompter), FillOutcome::Filled);
        // Six controls for seven fields: the ID is not written, as the dialog has no place for it.
        EXPECT_EQ(form.controls(), (QStringList{QStringLiteral("txtComputerName"), QStringLiteral("txtCPU"),
                                       QStringLiteral("txtClock"), QStringLiteral("txtRam"),
                                       QStringLiteral("txtHardDisk"), QStringLiteral("chkActivateComputer")}));
        EXPECT_EQ(form.values.value(QStringLiteral("txtComputerName")).toString(), QStringLiteral("PC04"));
        EXPECT_EQ(form.values.value(QStringLiteral("txtHardDisk")).toString(), QStringLiteral("20 GB"));
        EXPECT_EQ(form.values.value(QStringLiteral("chkActivateComputer")).toBool(), c.ticked);
    }
}

TEST_F(WorkstationListsTest, FillComputerOutcomes)
{
    RecordingForm form;
    // No records is an outcome of its own, without a message and without a write.
    EXPECT_EQ(fillComputer({}, form, prompter), FillOutcome::Empty);
    EXPECT_TRUE(form.writes.isEmpty());

    prompter.answer(Answer::Ok);
    // The flag is the last field, but none of the names and sizes before it reach the form, so the
    // dialog does not end up half filled.
    EXPECT_EQ(fillComputer({computer(1, QStringLiteral("PC01"), QStringLiteral("vielleicht"))}, form, prompter),
        FillOutcome::Failed);
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    EXPECT_TRUE(form.writes.isEmpty());

    // With several records the last one's values remain.
    EXPECT_EQ(fillComputer({computer(1, QStringLiteral("PC01")), computer(2, QStringLiteral("PC02"))}, form, prompter),
        FillOutcome::Filled);
    EXPECT_EQ(form.values.value(QStringLiteral("txtComputerName")).toString(), QStringLiteral("PC02"));
    prompter.expectEmpty();
}

// --- telephone prefixes

TEST_F(WorkstationListsTest, PrefixPricesRoundToFourPlacesHalfToEven)
{
    // One record text is put through three ways, the helper function, the list and the dialog, and
    // the same text must come out of each. Otherwise a price could change by being opened and
    // saved.
    struct Case {
        QString record;
        QString shown;
    };
    // Rounding to four places leaves off trailing zeros. 0,00005 is half a unit and goes to the
    // even 0; 0,00015 is one and a half units and goes to 2, so 0,0002. What is not a number gives
    // an empty text and not a zero price.
    for (const Case& c : {Case{QStringLiteral("0,12346"), QStringLiteral("0,1235")},
             Case{QStringLiteral("0,1"), QStringLiteral("0,1")}, Case{QStringLiteral("0"), QStringLiteral("0")},
             Case{QStringLiteral("0,12"), QStringLiteral("0,12")}, Case{QStringLiteral("2"), QStringLiteral("2")},
             Case{QStringLiteral("0,00005"), QStringLiteral("0")}, Case{QStringLiteral("0,00015"), QStringLiteral("0,0002")},
             Case{QStringLiteral("abc"), QString()}, Case{QString(), QString()}}) {
        EXPECT_EQ(prefixPriceText(c.record), c.shown) << c.record.toStdString();

        ListWindow& w = opened(QStringLiteral("frmPhoneNumbers"), QStringLiteral("Vorwahlen"));
        // The same text stands in both price fields, so both columns are checked against one
        // expectation.
        renderPhoneNumbers({prefix(QStringLiteral("1"), c.record, c.record)}, services);
        const QStringList shown = rowTexts(w, 0);
        EXPECT_EQ(shown.at(PhoneNumberColumns::PricePerMinute), c.shown) << c.record.toStdString();
        EXPECT_EQ(shown.at(PhoneNumberColumns::ProviderPricePerMinute), c.shown);

        RecordingForm form;
        EXPECT_EQ(fillPhoneNumber({prefix(QStringLiteral("1"), c.record, c.record)}, form), FillOutcome::Filled);
        EXPECT_EQ(form.values.value(QStringLiteral("txtPricePerMinute")).toString(), c.shown);
        EXPECT_EQ(form.values.value(QStringLiteral("txtProviderPricePerMinute")).toString(), c.shown);
    }
    prompter.expectEmpty();
}

TEST_F(WorkstationListsTest, PrefixesCaptionContextAndRows)
{
    const QString context = QStringLiteral("Alle Vorwahlen");
    ListWindow& w = opened(QStringLiteral("frmPhoneNumbers"), QStringLiteral("Vorwahlen"), &context);
    // Four visible columns: 8002 / 4 = 2000.5.
    setGridWidthTwips(w, 8002);
    // The first record has an empty description, which is a valid empty cell and not an error.
    renderPhoneNumbers({prefix(QStringLiteral("3"), QStringLiteral("0,12346"), QStringLiteral("0"), QString()),
                           prefix(QStringLiteral("4"), QStringLiteral("0,1"), QStringLiteral("0,05"))},
        services);

    EXPECT_EQ(w.caption(), QStringLiteral("Vorwahlen [2]"));
    // The render adds its count to the caption and leaves the context untouched.
    EXPECT_EQ(w.getContext(), QStringLiteral("Alle Vorwahlen"));
    EXPECT_EQ(rowTexts(w, 0), (QStringList{QStringLiteral("3"), QStringLiteral("0049"), QStringLiteral("0,1235"),
                                  QStringLiteral("0"), QString()}));
    EXPECT_EQ(rowTexts(w, 1), (QStringList{QStringLiteral("4"), QStringLiteral("0049"), QStringLiteral("0,1"),
                                  QStringLiteral("0,05"), QStringLiteral("Festnetz")}));
    EXPECT_EQ(w.list().columns().at(0).widthTwips, 0);
    for (int k = 1; k < 5; ++k)
        EXPECT_EQ(w.list().columns().at(k).widthTwips, 2000); // 2000.5 to the even neighbour
    // Each of the two rows makes a step of its own; the label afterwards shows the prefix of the
    // last one.
    EXPECT_EQ(progressAtEvents, (std::vector<int>{1, 2}));
    EXPECT_EQ(progress.lblRender(), QStringLiteral("Anzeige: 0049"));
    EXPECT_TRUE(w.isShown());
    prompter.expectEmpty();
}

TEST_F(WorkstationListsTest, UnreadablePrefixFieldsLeaveTheirOwnCellsEmpty)
{
    ListWindow& w = opened(QStringLiteral("frmPhoneNumbers"), QStringLiteral("Vorwahlen"));
    const QString sep = RecordString::separator();
    // The second record has an ID and a price that do not read, and the third ends after two
    // fields. Neither stops the list.
    renderPhoneNumbers({prefix(QStringLiteral("1"), QStringLiteral("0,2"), QStringLiteral("0,1")),
                           prefix(QStringLiteral("x"), QStringLiteral("teuer"), QStringLiteral("0,3")),
                           QStringLiteral("5") + sep + QStringLiteral("0030")},
        services);

    // The second row shows neither the first row's ID nor its price.
    EXPECT_EQ(rowTexts(w, 1), (QStringList{QString(), QStringLiteral("0049"), QString(), QStringLiteral("0,3"),
                                  QStringLiteral("Festnetz")}));
    // Fields past the end of the record are treated like empty ones, prices included.
    EXPECT_EQ(rowTexts(w, 2), (QStringList{QStringLiteral("5"), QStringLiteral("0030"), QString(), QString(), QString()}));
    EXPECT_EQ(w.caption(), QStringLiteral("Vorwahlen [3]"));
    EXPECT_TRUE(w.isShown());

    // The empty ID refuses the edit; the row before it does not take its place.
    w.list().setCurrentRow(1);
    // The value 1 is the ID of the first row. It must still be there after the refused take.
    ModGlobal::setCurrentPhoneNumberID(1);
    EXPECT_FALSE(takeCurrentPhoneNumber(w));
    EXPECT_EQ(ModGlobal::getCurrentPhoneNumberID(), 1);
    w.list().setCurrentRow(2);
    // This row lacks its prices and description, but an ID is all the take needs.
    EXPECT_TRUE(takeCurrentPhoneNumber(w));
    EXPECT_EQ(ModGlobal::getCurrentPhoneNumberID(), 5);
    prompter.expectEmpty();
}

// A record's field by its place: the last of `count` fields is the rest of the record; a field past the record's
// end is empty.
TEST(GridRecordFieldTest, FieldsByPlaceTheLastTakingTheRest)
{
    // The record has five fields, 7, an empty one, 0,25, Ziel and mehr, so it covers an empty
    // field in the middle as well as missing ones at the end.
    const QString sep = RecordString::separator();
    const QString record = QStringLiteral("7") + sep + sep + QStringLiteral("0,25") + sep + QStringLiteral("Ziel") + sep
        + QStringLiteral("mehr");
    // With a count of 5 the field at index 4 is "mehr". With a count of 4 the one at index 3 is
    // the last and takes "Ziel", the separator and "mehr" together. With a count of 7 the places 5
    // and 6 lie past the end and are empty.
    const struct {
        int index;
        int count;
        QString field;
    } cases[] = {{0, 5, QStringLiteral("7")}, {1, 5, QString()}, {2, 5, QStringLiteral("0,25")},
        {4, 5, QStringLiteral("mehr")}, {3, 4, QStringLiteral("Ziel") + sep + QStringLiteral("mehr")},
        {5, 7, QString()}, {6, 7, QString()}};
    for (const auto& c : cases)
        EXPECT_EQ(gridRecordField(record, c.index, c.count), c.field) << c.index << " of " << c.count;
    // A record without any text has an empty first field and does not fail.
    EXPECT_EQ(gridRecordField(QString(), 0, 5), QString());
}

TEST_F(WorkstationListsTest, FillPhoneNumberNeverWritesAnotherRecordsPrice)
{
    RecordingForm form;
    // Both records are written into the same form one after the other, so the good price of the
    // first is there when the unreadable one of the second arrives.
    EXPECT_EQ(fillPhoneNumber({prefix(QStringLiteral("1"), QStringLiteral("0,2"), QStringLiteral("0,1")),
                                  prefix(QStringLiteral("2"), QStringLiteral("?"), QStringLiteral("0,3"))},
                  form),
        FillOutcome::Filled);
    // The unreadable price is written as an empty text. Skipping the write would leave 0,2 of the
    // first record beside the other values of the second.
    EXPECT_EQ(form.values.value(QStringLiteral("txtPricePerMinute")).toString(), QString());
    EXPECT_EQ(form.values.value(QStringLiteral("txtProviderPricePerMinute")).toString(), QStringLiteral("0,3"));
    // Each record makes four writes, so those from index 4 on belong to the second record. The ID
    // is not among them.
    EXPECT_EQ(form.controls().mid(4), (QStringList{QStringLiteral("txtPrefix"), QStringLiteral("txtPricePerMinute"),
                                          QStringLiteral("txtProviderPricePerMinute"), QStringLiteral("txtDescription")}));

    RecordingForm untouched;
    EXPECT_EQ(fillPhoneNumber({}, untouched), FillOutcome::Empty);
    EXPECT_TRUE(untouched.writes.isEmpty());

    prompter.answer(Answer::Ok);
    // An empty list of prefixes is reported to the user as information, whereas the fill of the
    // dialog above just returns Empty.
    renderPhoneNumbers({}, services);
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Keine Vorwahlen zum anzeigen."));
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Information);
}

// --- advertising pages

TEST_F(WorkstationListsTest, PagesShowTheirFieldsAsCarriedAndTheirPicture)
{
    const QString caption = QStringLiteral("Alle Screensaver Seiten");
    ListWindow& w = opened(QStringLiteral("frmScreenSaver"), caption, &caption);
    // Escaped here; the path itself begins with two backslashes and contains a blank, and it has
    // to reach the cell unchanged.
    const QString share = QStringLiteral("\\\\server\\werbung\\seite 1.htm");
    // Four kinds of record: switched on, switched off, a flag that is no truth value, and one that
    // ends after three fields.
    renderScreenSaverSites({site(1, QStringLiteral("http://www.example.org/"), QStringLiteral("True")),
                               site(2, share, QStringLiteral("False")), site(3, QStringLiteral("x"), QStringLiteral("ja")),
                               record({QStringLiteral("4"), QStringLiteral("y"), QStringLiteral("15 s")})},
        services);

    EXPECT_EQ(w.caption(), QStringLiteral("Alle Screensaver Seiten [4]"));
    EXPECT_EQ(rowTexts(w, 0), (QStringList{QStringLiteral("1"), QStringLiteral("http://www.example.org/"),
                                  QStringLiteral("30"), QStringLiteral("120"), QString()}));
    EXPECT_EQ(w.list().cell(1, ScreenSaverColumns::URL).text, share);
    // The times are carried as text and not converted, so a unit such as "15 s" stays.
    EXPECT_EQ(w.list().cell(3, ScreenSaverColumns::DisplayTime).text, QStringLiteral("15 s"));
    EXPECT_EQ(w.list().cell(3, ScreenSaverColumns::UserTimeOut).text, QString());
    // A flag that does not read or is missing counts as off here and the list goes on, while the
    // computers list stops at such a flag.
    const std::vector<int> pictures{picOnline, picOffline, picOffline, picOffline};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(w.list().cell(row, ScreenSaverColumns::Active).icon, pictures[size_t(row)]) << row;
        EXPECT_EQ(w.list().cell(row, ScreenSaverColumns::Active).alignment, Qt::AlignCenter);
    }
    EXPECT_EQ(progress.lblRender(), QStringLiteral("Anzeige: y"));
    EXPECT_TRUE(w.isShown());
    prompter.expectEmpty();
}

TEST_F(WorkstationListsTest, FillScreenSaverSite)
{
    RecordingForm form;
    // Four writes: the ID is left out, and the times are passed on as text.
    EXPECT_EQ(fillScreenSaverSite({site(2, QStringLiteral("file.htm"), QStringLiteral("False"))}, form, prompter),
        FillOutcome::Filled);
    EXPECT_EQ(form.controls(), (QStringList{QStringLiteral("txtURL"), QStringLiteral("txtDisplayTime"),
                                   QStringLiteral("txtUserTimeout"), QStringLiteral("chkEnableSite")}));
    EXPECT_EQ(form.values.value(QStringLiteral("chkEnableSite")).toBool(), false);
    EXPECT_EQ(form.values.value(QStringLiteral("txtDisplayTime")).toString(), QStringLiteral("30"));

    RecordingForm broken;
    prompter.answer(Answer::Ok);
    // The dialog is stricter than the list: the same "ja" that shows the offline picture there
    // makes the fill fail here, so the tick box is not given a guessed value.
    EXPECT_EQ(fillScreenSaverSite({site(2, QStringLiteral("file.htm"), QStringLiteral("ja"))}, broken, prompter),
        FillOutcome::Failed);
    EXPECT_EQ(prompter.lastQuestion().text,
        QStringLiteral("Ein unbekannter Fehler ist während der Erstellung der Anzeige aufgetreten."));
    EXPECT_FALSE(broken.values.contains(QStringLiteral("chkEnableSite")));

    prompter.answer(Answer::Ok);
    // As with the prefixes, an empty list leads to an information message.
    renderScreenSaverSites({}, services);
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Keine Screenssaver Seiten zum anzeigen."));
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Information);
    prompter.expectEmpty();
}

// --- programs of a computer

TEST_F(WorkstationListsTest, ApplicationsShowTwoVisibleColumnsWithTheirAlignments)
{
    ListWindow& w = opened(QStringLiteral("frmApplications"), QStringLiteral("Alle Applikationen für ausgewählten Computer"));
    // Two visible columns share the width: 9001 / 2 = 4500.5.
    setGridWidthTwips(w, 9001);
    renderApplications({application(QStringLiteral("11"), QStringLiteral("3"), QStringLiteral("Word"),
        QStringLiteral("C:\\Office\\winword.exe"))}, services);

    EXPECT_EQ(w.caption(), QStringLiteral("Alle Applikationen für ausgewählten Computer [1]"));
    QList<int> widths;
    QStringList titles;
    for (const auto& c : w.list().columns()) {
        widths << c.widthTwips;
        titles << c.title;
    }
    // Both IDs are hidden but kept in the grid, because takeCurrentApplication needs them from
    // there.
    EXPECT_EQ(widths, (QList<int>{0, 0, 4500, 4500})); // 4500.5 to the even neighbour
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Applikation ID"), QStringLiteral("Computer ID"),
                          QStringLiteral("Applikations Name"), QStringLiteral("Exe Datei")}));
    EXPECT_EQ(rowTexts(w, 0), (QStringList{QStringLiteral("11"), QStringLiteral("3"), QStringLiteral("Word"),
                                  QStringLiteral("C:\\Office\\winword.exe")}));
    // The alignments differ between the hidden and the visible columns and also between the two
    // visible ones, so each is checked by itself.
    EXPECT_EQ(w.list().cell(0, 0).alignment, Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(w.list().cell(0, 1).alignment, Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(w.list().cell(0, 2).alignment, Qt::AlignLeft | Qt::AlignBottom);
    EXPECT_EQ(w.list().cell(0, 3).alignment, Qt::AlignHCenter | Qt::AlignTop);
    EXPECT_EQ(w.list().currentRow(), -1);
    EXPECT_TRUE(w.isShown());
    prompter.expectEmpty();
}

// The progress window is shared by the lists. The renderer has to reset the flag when it starts,
// or it would stop at its first step because of an earlier cancel.
TEST_F(WorkstationListsTest, AStaleCancelFlagDoesNotShortenTheApplications)
{
    // An earlier list was cancelled and its flag left set.
    progress.setCancel(true);
    ListWindow& w = opened(QStringLiteral("frmApplications"), QStringLiteral("Alle Applikationen für ausgewählten Computer"));
    QStringList records;
    for (int i = 1; i <= 5; ++i)
        records << application(QString::number(i), QStringLiteral("3"), QStringLiteral("App %1").arg(i), QStringLiteral("a.exe"));
    double maximum = 0;
    bool shownWhileFilling = false;
    // Maximum and visibility are read during the run, since the window is hidden again by the time
    // the render returns.
    onEvents = [&] {
        maximum = progress.maximum();
        shownWhileFilling = progress.isVisible();
    };
    renderApplications(records, services);

    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(w.list().cell(row, ApplicationColumns::AppName).text, QStringLiteral("App %1").arg(row + 1));
    // Each of the five records makes a step, so none was skipped because of the old flag; the
    // maximum is 5 + 1 = 6.
    EXPECT_EQ(progressAtEvents, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(maximum, 6);
    EXPECT_TRUE(shownWhileFilling);
    EXPECT_FALSE(progress.isVisible());
    EXPECT_FALSE(progress.isBusy());
    EXPECT_EQ(progress.lblRender(), QStringLiteral("Anzeige: App 5"));
}

TEST_F(WorkstationListsTest, ApplicationIdsThatDoNotConvertStayEmptyAndRefuseTheEdit)
{
    ListWindow& w = opened(QStringLiteral("frmApplications"), QStringLiteral("Alle Applikationen für ausgewählten Computer"));
    // The second record has an application ID that is no number and the third has no computer ID,
    // so each of the two IDs fails once on its own.
    renderApplications({application(QStringLiteral("11"), QStringLiteral("3"), QStringLiteral("Word"), QStringLiteral("w.exe")),
                           application(QStringLiteral("zwölf"), QStringLiteral("3"), QStringLiteral("Excel"), QStringLiteral("e.exe")),
                           application(QStringLiteral("13"), QString(), QStringLiteral("Paint"), QStringLiteral("p.exe"))},
        services);
    EXPECT_EQ(w.list().cell(1, ApplicationColumns::ApplicationID).text, QString());
    EXPECT_EQ(w.list().cell(1, ApplicationColumns::ComputerID).text, QStringLiteral("3"));
    EXPECT_EQ(w.list().cell(2, ApplicationColumns::ComputerID).text, QString());

    ModGlobal::setCurrentApplicationID(11);
    ModGlobal::setCurrentComputerID(3);
    // Either missing ID is enough to refuse the edit. A refused take leaves the current
    // application ID as it was.
    for (int row : {1, 2}) {
        w.list().setCurrentRow(row);
        EXPECT_FALSE(takeCurrentApplication(w)) << row;
        EXPECT_EQ(ModGlobal::getCurrentApplicationID(), 11);
    }
    // Without a current row there is nothing to take, and this is refused in the same way.
    w.list().setCurrentRow(-1);
    EXPECT_FALSE(takeCurrentApplication(w));
    w.list().setCurrentRow(0);
    EXPECT_TRUE(takeCurrentApplication(w));
    EXPECT_EQ(ModGlobal::getCurrentApplicationID(), 11);
    // The computer ID is set as a number above but compared as text here, unlike the application
    // ID.
    EXPECT_EQ(ModGlobal::getCurrentComputerID(), QStringLiteral("3"));
}

TEST_F(WorkstationListsTest, FillApplication)
{
    RecordingForm form;
    EXPECT_EQ(fillApplication({application(QStringLiteral("11"), QStringLiteral("3"), QStringLiteral("Word"),
                                  QStringLiteral("C:\\winword.exe"))},
                  form, prompter),
        FillOutcome::Filled);
    // Two writes from four fields: neither ID has a control in this dialog.
    EXPECT_EQ(form.controls(), (QStringList{QStringLiteral("txtAppName"), QStringLiteral("txtAppExeName")}));
    EXPECT_EQ(form.values.value(QStringLiteral("txtAppExeName")).toString(), QStringLiteral("C:\\winword.exe"));

    RecordingForm broken;
    prompter.answer(Answer::Ok);
    // The ID is not shown in the dialog, yet it is still read, and one that is no number fails the
    // fill before anything is written.
    EXPECT_EQ(fillApplication({application(QStringLiteral("x"), QStringLiteral("3"), QStringLiteral("Word"), QStringLiteral("w"))},
                  broken, prompter),
        FillOutcome::Failed);
    EXPECT_TRUE(broken.writes.isEmpty());

    prompter.expectEmpty();
}

// --- report programs

TEST_F(WorkstationListsTest, ReportingPackagesShowOnlyTheProgramFiles)
{
    // The records differ in ID and name but name the same program file. Both lines stay, so the
    // list does not drop duplicates.
    const FillOutcome outcome = fillReportingPackages(
        {record({QStringLiteral("1"), QStringLiteral("Umsatz"), QStringLiteral("C:\\Reports\\umsatz.exe")}),
            record({QStringLiteral("2"), QStringLiteral("Umsatz 2"), QStringLiteral("C:\\Reports\\umsatz.exe")})},
        services);
    // The fill loads the window itself. The lookup gives a null pointer if it did not, hence the
    // hard assertion before the window is used.
    ListWindow* w = windows.find(QStringLiteral("frmReportingPackages"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(outcome, FillOutcome::Filled);
    EXPECT_EQ(reportingPackageLines(*w),
        (QStringList{QStringLiteral("C:\\Reports\\umsatz.exe"), QStringLiteral("C:\\Reports\\umsatz.exe")}));
    EXPECT_EQ(w->caption(), QStringLiteral("External Reporting Packages"));
    EXPECT_TRUE(w->isShown());
    prompter.expectEmpty();
}

TEST_F(WorkstationListsTest, ReportingPackagesEmptyOpensAnEmptyWindowWithoutAMessage)
{
    // Empty describes the records, not the window: it is loaded and shown even so.
    EXPECT_EQ(fillReportingPackages({}, services), FillOutcome::Empty);
    ListWindow* w = windows.find(QStringLiteral("frmReportingPackages"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(reportingPackageLines(*w).isEmpty());
    EXPECT_TRUE(w->isShown());
    EXPECT_TRUE(prompter.questions().isEmpty());
}

TEST_F(WorkstationListsTest, ReportingPackagesStopAtAShortRecordWithoutOpening)
{
    prompter.answer(Answer::Ok);
    // The second record lacks its third field, the program file.
    EXPECT_EQ(fillReportingPackages({record({QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("a.exe")}),
                                        record({QStringLiteral("2"), QStringLiteral("B")})},
                  services),
        FillOutcome::Failed);
    ListWindow* w = windows.find(QStringLiteral("frmReportingPackages"));
    ASSERT_NE(w, nullptr);
    // The line of the first record was already written and stays, but the window is loaded without
    // being shown.
    EXPECT_EQ(reportingPackageLines(*w), QStringList{QStringLiteral("a.exe")});
    EXPECT_FALSE(w->isShown());
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    prompter.expectEmpty();
}

// --- the positions the dialogs write back to

TEST_F(WorkstationListsTest, GridsPutEachFieldWhereTheNamedColumnsSay)
{
    // The three windows have different form names, so the references can be held side by side and
    // compared at the end.
    ListWindow& c = opened(QStringLiteral("frmComputers"), QStringLiteral("Alle Computer"));
    // The values are named after their columns, so a swapped field is seen at once. The ID has to
    // be a number and the flag a truth value, or the render would stop.
    renderComputers({record({QStringLiteral("9"), QStringLiteral("name"), QStringLiteral("cpu"), QStringLiteral("clock"),
        QStringLiteral("ram"), QStringLiteral("hd"), QStringLiteral("False")})}, services);
    ListWindow& p = opened(QStringLiteral("frmPhoneNumbers"), QStringLiteral("Vorwahlen"));
    renderPhoneNumbers({record({QStringLiteral("8"), QStringLiteral("prefix"), QStringLiteral("1,5"),
        QStringLiteral("2,5"), QStringLiteral("description")})}, services);
    ListWindow& s = opened(QStringLiteral("frmScreenSaver"), QStringLiteral("Alle Screensaver Seiten"));
    renderScreenSaverSites({record({QStringLiteral("7"), QStringLiteral("url"), QStringLiteral("display"),
        QStringLiteral("timeout"), QStringLiteral("True")})}, services);

    struct Case {
        ListWindow* window;
        int column;
        QString text;
        int icon;
    };
    // One line for each named column of the three grids. The two Active columns expect an empty
    // text and a picture, the others a text and -1 for no picture.
    for (const Case& k : {Case{&c, ComputerColumns::ID, QStringLiteral("9"), -1},
             Case{&c, ComputerColumns::ComputerName, QStringLiteral("name"), -1},
             Case{&c, ComputerColumns::Processor, QStringLiteral("cpu"), -1},
             Case{&c, ComputerColumns::Clock, QStringLiteral("clock"), -1},
             Case{&c, ComputerColumns::RAM, QStringLiteral("ram"), -1},
             Case{&c, ComputerColumns::HD, QStringLiteral("hd"), -1},
             Case{&c, ComputerColumns::Active, QString(), picOffline},
             Case{&p, PhoneNumberColumns::ID, QStringLiteral("8"), -1},
             Case{&p, PhoneNumberColumns::Prefix, QStringLiteral("prefix"), -1},
             Case{&p, PhoneNumberColumns::PricePerMinute, QStringLiteral("1,5"), -1},
             Case{&p, PhoneNumberColumns::ProviderPricePerMinute, QStringLiteral("2,5"), -1},
             Case{&p, PhoneNumberColumns::Description, QStringLiteral("description"), -1},
             Case{&s, ScreenSaverColumns::ID, QStringLiteral("7"), -1},
             Case{&s, ScreenSaverColumns::URL, QStringLiteral("url"), -1},
             Case{&s, ScreenSaverColumns::DisplayTime, QStringLiteral("display"), -1},
             Case{&s, ScreenSaverColumns::UserTimeOut, QStringLiteral("timeout"), -1},
             Case{&s, ScreenSaverColumns::Active, QString(), picOnline}}) {
        EXPECT_EQ(k.window->list().cell(0, k.column).text, k.text) << k.window->formName().toStdString() << k.column;
        EXPECT_EQ(k.window->list().cell(0, k.column).icon, k.icon) << k.window->formName().toStdString() << k.column;
    }
    // The Count constant has to agree with the grid, so a column added in one place and not in the
    // other is noticed here.
    EXPECT_EQ(c.list().columnCount(), ComputerColumns::Count);
    EXPECT_EQ(p.list().columnCount(), PhoneNumberColumns::Count);
    EXPECT_EQ(s.list().columnCount(), ScreenSaverColumns::Count);
}

} // namespace
} // namespace cafe::admin
