#pragma once

#include "admin/core/GridSelection.h"
#include "admin/core/ListModel.h"
#include "admin/lists/RenderFrame.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace cafe::admin {

class ListWindow;

// Column positions of the workstation grids. The dialogs write saved values back into the current row by
// these same positions, so they are named once here.
struct ComputerColumns {
    static constexpr int ID = 0;
    static constexpr int ComputerName = 1;
    static constexpr int Processor = 2;
    static constexpr int Clock = 3;
    static constexpr int RAM = 4;
    static constexpr int HD = 5;
    static constexpr int Active = 6; // the picture of the staff's switch and the computer's own word (activePicture)
    static constexpr int Count = 7;
    // The record's field after Enabled: whether the workstation says itself that it is out of order. A record of
    // seven fields has none and reads as in order.
    static constexpr int OutOfOrder = 7;
    static constexpr int RecordFields = 8;
};

struct PhoneNumberColumns {
    static constexpr int ID = 0;
    static constexpr int Prefix = 1;
    static constexpr int PricePerMinute = 2;
    static constexpr int ProviderPricePerMinute = 3;
    static constexpr int Description = 4;
    static constexpr int Count = 5;
};

struct ScreenSaverColumns {
    static constexpr int ID = 0;
    static constexpr int URL = 1;
    static constexpr int DisplayTime = 2;
    static constexpr int UserTimeOut = 3;
    static constexpr int Active = 4; // the picture of picOnline or picOffline
    static constexpr int Count = 5;
};

struct ApplicationColumns {
    static constexpr int ApplicationID = 0;
    static constexpr int ComputerID = 1;
    static constexpr int AppName = 2;
    static constexpr int AppExeName = 3;
    static constexpr int Count = 4;
};

// The pictures of frmComputers and frmScreenSaver, as indexes into the window's image list; the pages have only the
// first two. A computer's picture shows the staff's switch (the screen lit or grey) and whether it takes customers
// (a tick; a cross when switched off; a warning when it says itself that it is out of order).
enum OnlinePicture : int { picOnline = 0, picOffline = 1, picOutOfOrder = 2, picOfflineOutOfOrder = 3 };
int activePicture(bool enabled, bool outOfOrder);
bool showsOutOfOrder(int picture);

// The grid's current width in twips, as its widget last reported it; the design width until then.
int gridWidthTwips(const ListWindow& window);
void setGridWidthTwips(ListWindow& window, int twips);
constexpr int designGridWidthTwips = 12000;

// A record string's first `count` fields; the last one is the rest of the string. Fewer when the record has
// fewer separators.
QStringList gridRecordFields(const QString& record, int count);
// gridRecordFields(record, count).value(index), without making the others.
QString gridRecordField(const QString& record, int index, int count);
// The same field as a part of the record, without a string of its own.
QStringView gridRecordFieldView(const QString& record, int index, int count);

// The cells of a grid being filled. The window's model reads them as they are written, so a row written
// before a cancel or a failure stays, and rows not reached stay empty.
class GridFill {
public:
    // Clears the grid, lays out its columns and gives it `rows` empty data rows.
    GridFill(ListWindow& window, const QList<ListColumn>& columns, int rows);

    // row is the grid's row as the records count it: 1 is the first record.
    void set(int row, int column, const Cell& cell);
    void setText(int row, int column, const QString& text) { set(row, column, Cell{text}); }
    // Tells the views that cells changed.
    void publish();

private:
    using Rows = QList<QList<Cell>>;
    QPointer<ListWindow> m_window;
    std::shared_ptr<Rows> m_rows;
    int m_columns;
};

// A record that cannot be shown; ends a renderer or filler that runs in the stopping mode.
struct RenderFailure {};

// The grid fill sequence that the workstation lists share: empty message, clear, columns,
// header, progress set-up, one row per record with a progress step after each, progress closed, caption
// " [n]", current cell (0, 0), window shown. writeRow(fill, row, record) writes one row and returns the text
// after "Anzeige: "; in the stopping mode it throws RenderFailure, which ends the render with the render error.
struct GridRender {
    QString formName;
    QString emptyText;
    QStringList titles; // the first `hiddenColumns` hidden, the others share the grid's width
    int hiddenColumns = 1;
};
void renderGrid(const GridRender& spec, const QStringList& records, RenderServices& services,
    const std::function<QString(GridFill& fill, int row, const QString& record)>& writeRow);

// The same sequence for a silent grid whose cells are made from their record only when the list asks for them:
// a list of 100,000 rows shows without making half a million texts first. cellOf(record, column) makes one cell;
// labelOf(record) the text after "Anzeige: ". A row the render has not reached (it was cancelled) stays empty.
// When `readable` is given, the first record it refuses ends the render as RenderFailure ends renderGrid's.
// `textOf(record, column, out)`, when given, appends the text of the cell cellOf makes: the column fit and the
// export then read the texts without a cell each.
using GridCellOf = std::function<Cell(const QString& record, int column)>;
using GridTextOf = std::function<void(const QString& record, int column, TextBuilder& out)>;
void renderGridOnDemand(const GridRender& spec, const QStringList& records, RenderServices& services,
    const GridCellOf& cellOf, const std::function<QString(const QString& record)>& labelOf,
    const std::function<bool(const QString& record)>& readable = {}, const GridTextOf& textOf = {});

} // namespace cafe::admin
