/*
 * Draws the small status pictures of the workstation lists, fits their grids with a delegate and a
 * width reporter, and runs the reporting packages dialog. The pictures are painted at run time
 * from fractions of their size, so they scale without image files. The dialog shows the
 * ListWindow's own model, copies the view's selection into it and sends button clicks to the
 * window's behaviour, looked up anew at each click. Its ways of closing differ: Close and Esc save
 * first, the close box doesn't, and both end in done().
 */
#include "admin/windows/WorkstationWindows.h"

#include "admin/core/ListModel.h"
#include "admin/core/ListWindow.h"
#include "admin/lists/WorkstationGrid.h"
#include "admin/reports/ReportingPackages.h"
#include "admin/windows/KeyboardFocus.h"
#include "admin/windows/ListDialogLife.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace cafe::admin {

namespace {

// A new QPixmap holds undefined pixels, so it is filled before anything is painted on it.
QPixmap blank(int size)
{
    QPixmap p(size, size);
    p.fill(Qt::transparent);
    return p;
}

enum class Mark { Tick, Cross, Warning };

// Draws over what is already there, so it comes last in a picture. At size 16 the badge starts at
// 7.2 and is 8.8 wide, which ends it at the edge, and `r` is 2.2. The caller's pen and brush are
// replaced and not restored.
void drawMark(QPainter& painter, int size, Mark mark)
{
    // A green tick, a red cross or an amber exclamation mark at the bottom right.
    const QRectF badge(size * 0.45, size * 0.45, size * 0.55, size * 0.55);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mark == Mark::Tick ? QColor(0x2e, 0xa0, 0x43)
            : mark == Mark::Cross      ? QColor(0xd2, 0x32, 0x2d)
                                       : QColor(0xe8, 0x8a, 0x00));
    painter.drawEllipse(badge);
    // The stroke grows with the picture, 1.6 at size 16, but stays at 1.2 for sizes below 12.
    painter.setPen(QPen(Qt::white, std::max(1.2, size / 10.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = badge.center();
    const double r = badge.width() * 0.25;
    if (mark == Mark::Warning) {
        painter.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r * 0.3));
        // The round cap of the pen turns this single point into the dot of the exclamation mark.
        painter.drawPoint(QPointF(c.x(), c.y() + r * 0.9));
    } else if (mark == Mark::Tick) {
        QPainterPath tick;
        tick.moveTo(c.x() - r, c.y());
        tick.lineTo(c.x() - r * 0.2, c.y() + r * 0.8);
        tick.lineTo(c.x() + r, c.y() - r * 0.7);
        // drawPath() fills an open path as if it were closed, so the badge's brush is taken away
        // first.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        painter.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
        painter.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() - r));
    }
}

// A picture alone in its cell sits where the cell's alignment says; everything else is drawn as usual.
class PictureCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The picture first: most cells have none, and asking for the text makes the cell.
        const QVariant decoration = index.data(Qt::DecorationRole);
        // A cell without a decoration gives an invalid QVariant, which can't convert, so the text
        // is not asked for.
        if (!decoration.canConvert<QIcon>() || !index.data(Qt::DisplayRole).toString().isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem background = option;
        // This puts the icon into the option, so it has to be taken out afterwards; what is left
        // to draw is the background with its selection and focus.
        initStyleOption(&background, index);
        background.icon = QIcon();
        background.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

        const QIcon icon = qvariant_cast<QIcon>(decoration);
        // Read from `option` and not from `background`, where initStyleOption() may have reduced
        // the size to the icon's own.
        const QSize size = option.decorationSize;
        // A cell without an alignment reads 0, which places the picture at the top, on the side
        // where the layout direction starts.
        const Qt::Alignment alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        const QRect target = QStyle::alignedRect(option.direction, alignment, size, option.rect);
        icon.paint(painter, target);
    }
};

// Tells the window its grid's width whenever the grid is resized.
class GridWidthReporter final : public QObject {
public:
    // The grid owns the reporter. The window may be gone before the grid, so both are held as
    // QPointer and tested at each resize.
    GridWidthReporter(QTableView& grid, ListWindow& window) : QObject(&grid), m_grid(&grid), m_window(&window)
    {
        // The viewport is watched because its width is what the columns have, without headers,
        // frame or scroll bar.
        grid.viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && m_window && m_grid && watched == m_grid->viewport()) {
            const int dpi = std::max(1, m_grid->logicalDpiX());
            // A twip is 1/1440 inch: 800 pixels at 96 dpi give 12000. The lower bound of 1 for the
            // dpi prevents a division by zero.
            setGridWidthTwips(*m_window, int(std::lround(m_grid->viewport()->width() * 1440.0 / dpi)));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QTableView> m_grid;
    QPointer<ListWindow> m_window;
};

} // namespace

// The two states show separately: the screen's colour follows `online`, while `outOfOrder` decides
// the mark first. A computer that is online and out of order has a blue screen with the warning
// mark.
QPixmap computerPicture(int size, bool online, bool outOfOrder)
{
    QPixmap p = blank(size);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    // A monitor on its foot.
    const QRectF screen(size * 0.05, size * 0.08, size * 0.8, size * 0.58);
    painter.setPen(QPen(QColor(0x3b, 0x43, 0x4d), 1));
    painter.setBrush(online ? QColor(0x7f, 0xb8, 0xe8) : QColor(0xa8, 0xae, 0xb5));
    painter.drawRoundedRect(screen, 1.5, 1.5);
    painter.setBrush(QColor(0x3b, 0x43, 0x4d));
    painter.drawRect(QRectF(size * 0.38, size * 0.66, size * 0.14, size * 0.14));
    painter.drawRect(QRectF(size * 0.2, size * 0.8, size * 0.5, size * 0.1));
    drawMark(painter, size, outOfOrder ? Mark::Warning : online ? Mark::Tick : Mark::Cross);
    return p;
}

// Offline, the sheet and its lines turn grey and the mark becomes a cross; there is no warning
// state here.
QPixmap pagePicture(int size, bool online)
{
    QPixmap p = blank(size);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    // A sheet with a folded corner and a few lines.
    QPainterPath sheet;
    sheet.moveTo(size * 0.12, size * 0.04);
    sheet.lineTo(size * 0.58, size * 0.04);
    sheet.lineTo(size * 0.78, size * 0.24);
    sheet.lineTo(size * 0.78, size * 0.94);
    sheet.lineTo(size * 0.12, size * 0.94);
    sheet.closeSubpath();
    painter.setPen(QPen(QColor(0x3b, 0x43, 0x4d), 1));
    painter.setBrush(online ? QColor(0xff, 0xff, 0xff) : QColor(0xd5, 0xd9, 0xde));
    painter.drawPath(sheet);
    painter.setPen(QPen(online ? QColor(0x2b, 0x6c, 0xd4) : QColor(0x8a, 0x92, 0x9b), 1));
    for (double y : {0.34, 0.48, 0.62})
        painter.drawLine(QPointF(size * 0.22, size * y), QPointF(size * 0.5, size * y));
    drawMark(painter, size, online ? Mark::Tick : Mark::Cross);
    return p;
}

// The order matters to whoever picks an icon by its index. For computers it is 0 online, 1
// offline, 2 online and out of order, 3 offline and out of order; for pages 0 online, 1 offline.
// Another form name gives an empty list.
QList<QIcon> workstationImageList(const QString& formName)
{
    if (formName == QLatin1String("frmComputers"))
        return {QIcon(computerPicture(16, true, false)), QIcon(computerPicture(16, false, false)),
            QIcon(computerPicture(16, true, true)), QIcon(computerPicture(16, false, true))};
    if (formName == QLatin1String("frmScreenSaver"))
        return {QIcon(pagePicture(16, true)), QIcon(pagePicture(16, false))};
    return {};
}

// A view doesn't own its delegate, so the grid is made its parent. The width is reported only on a
// resize that follows, so a grid attached after its last resize reports nothing yet. A second call
// would add a second reporter.
void attachGrid(QTableView& grid, ListWindow& window)
{
    grid.setItemDelegate(new PictureCellDelegate(&grid));
    new GridWidthReporter(grid, window);
}

frmReportingPackages::frmReportingPackages(
    ListWindows& windows, ListWindow& window, QWidget* parent, ClosedWindowsKept* closed)
    : QDialog(parent), m_window(&window)
{
    setObjectName(window.formName());
    setWindowTitle(window.caption().isEmpty() ? QStringLiteral("External Reporting Packages") : window.caption());
    // Makes the dialog modal even when it is opened by show(), which returns at once, whereas
    // exec() waits until the dialog is done.
    setModal(true);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("listReporingPackages"));
    // Comes before the connection below, because setModel() gives the view a new selection model.
    m_list->setModel(&window.list());
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setTabKeyNavigation(false);

    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_window)
            return;
        const QModelIndexList rows = m_list->selectionModel()->selectedRows();
        // With nothing selected, -1 is passed for both ends of the range.
        const int row = rows.isEmpty() ? -1 : rows.first().row();
        m_window->list().setSelection(row, row);
    });

    auto* label = new QLabel(QStringLiteral("Packages"), this);
    label->setObjectName(QStringLiteral("Label1"));
    auto* buttons = new QVBoxLayout;
    using Behaviour = reports::ReportingPackages;
    const auto button = [this, buttons](const char* name, const QString& text, void (Behaviour::*click)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // In a QDialog a push button is auto-default, so Enter pressed in the list could click one
        // of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, click] {
            // Without a behaviour for the window, the click does nothing.
            if (Behaviour* behaviour = Behaviour::of(m_window))
                (behaviour->*click)();
        });
    };
    button("cmdAdd", QStringLiteral("&Add"), &Behaviour::cmdAdd_Click);
    button("CmdDelete", QStringLiteral("&Delete"), &Behaviour::CmdDelete_Click);
    button("cmdRun", QStringLiteral("&Run"), &Behaviour::cmdRun_Click);
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdOK"));
    close->setAutoDefault(false);
    buttons->addWidget(close);
    connect(close, &QPushButton::clicked, this, &frmReportingPackages::reject);

    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(label);
    listColumn->addWidget(m_list, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(listColumn, 1);
    layout->addLayout(buttons);
    resize(460, 300);

    connect(&window, &ListWindow::captionChanged, this, &QWidget::setWindowTitle);
    connect(&window, &ListWindow::showRequested, this, [this](bool modal) {
        if (modal)
            exec();
        else
            show();
    });
    tieDialogToListWindow(*this, windows, window, closed);
}

// accept() and the close box both arrive here, so endKeepingWindow() sees each ending with its
// result.
void frmReportingPackages::done(int result)
{
    endKeepingWindow(*this, result);
}

// Without a behaviour there is nothing to save and the dialog just closes. The result is Accepted
// even after Esc.
void frmReportingPackages::reject()
{
    // "&Close" and Esc save; a refused save keeps the window open with its lines.
    if (auto* behaviour = reports::ReportingPackages::of(m_window); behaviour && !behaviour->cmdOK_Click())
        return;
    accept();
}

// QDialog's own closeEvent() would call reject(), which saves here, so done() is called directly.
void frmReportingPackages::closeEvent(QCloseEvent* event)
{
    // The close box leaves without saving.
    done(QDialog::Rejected);
    event->accept();
}

// Returns true once the dialog is made, false for another form name. The pointer isn't kept:
// `parent`, when given, owns the dialog, and the window's showRequested signal shows it.
bool openWorkstationDialog(ListWindows& windows, ListWindow& window, QWidget* parent, ClosedWindowsKept* closed)
{
    if (window.formName() != QLatin1String("frmReportingPackages"))
        return false;
    new frmReportingPackages(windows, window, parent, closed);
    return true;
}

} // namespace cafe::admin
