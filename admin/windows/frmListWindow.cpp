#include "admin/windows/frmListWindow.h"

#include "admin/core/BackgroundCall.h"
#include "admin/core/ListModel.h"
#include "admin/core/ListWindow.h"
#include "admin/windows/GridSelectionSync.h"
#include "admin/windows/Pictures.h"
#include "admin/windows/WorkstationWindows.h"
#include "common/TextBuilder.h"

#include <QAction>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QStackedLayout>
#include <QTableView>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

namespace cafe::admin {

namespace {

// Turns a cell's picture index into the picture of the window's image list.
class ImageListProxy final : public QIdentityProxyModel {
public:
    ImageListProxy(QList<QIcon> icons, QObject* parent) : QIdentityProxyModel(parent), m_icons(std::move(icons)) {}
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DecorationRole) {
            // Without pictures no cell has one, and asking would make the whole cell again.
            if (m_icons.isEmpty())
                return {};
            const QVariant i = QIdentityProxyModel::data(index, ListModel::IconIndexRole);
            if (i.isValid() && i.toInt() >= 0 && i.toInt() < m_icons.size())
                return m_icons.at(i.toInt());
            return {};
        }
        return QIdentityProxyModel::data(index, role);
    }
    // The roles of a painted cell go to the list together, so that it makes the cell once.
    void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override
    {
        if (!sourceModel() || !index.isValid()) {
            QIdentityProxyModel::multiData(index, roleDataSpan);
            return;
        }
        sourceModel()->multiData(mapToSource(index), roleDataSpan);
        for (QModelRoleData& roleData : roleDataSpan)
            if (roleData.role() == Qt::DecorationRole)
                roleData.setData(data(index, Qt::DecorationRole));
    }

private:
    QList<QIcon> m_icons;
};

// The list's cells as the fit reads them: straight from the list, and the view model asked for a picture only where
// the cell has one in the window's image list, which is where every view model of the counter shows its pictures. A
// list that writes its texts in place hands them over without a string for each cell; its pictures go by column (the
// call log's receiver beside every ID), so one row tells for the column, and the number beside it is not cut.
class ListFitCells final : public FitCells {
public:
    ListFitCells(const ListModel& list, const QAbstractItemModel& view) : m_list(list), m_view(view) {}
    int rowCount() const override { return m_view.rowCount(); }
    QStringView text(int row, int column) const override
    {
        if (m_list.writesTexts()) {
            m_written.clear();
            m_list.appendText(row, column, m_written);
            auto known = m_pictureColumns.constFind(column);
            if (known == m_pictureColumns.constEnd()) {
                const int icon = m_list.cell(row, column).icon;
                known = m_pictureColumns.insert(column, icon >= 0
                    && m_view.data(m_view.index(row, column), Qt::DecorationRole).isValid());
            }
            m_icon = *known ? 0 : -1;
            m_pictureByColumn = true;
            return m_written.view();
        }
        m_pictureByColumn = false;
        Cell cell = m_list.cell(row, column);
        m_icon = cell.icon;
        m_text = std::move(cell.text);
        return m_text;
    }
    bool hasPicture(int row, int column) const override
    {
        if (m_pictureByColumn)
            return m_icon >= 0;
        return m_icon >= 0 && m_view.data(m_view.index(row, column), Qt::DecorationRole).isValid();
    }

private:
    const ListModel& m_list;
    const QAbstractItemModel& m_view;
    mutable int m_icon = -1;
    mutable bool m_pictureByColumn = false;
    mutable QHash<int, bool> m_pictureColumns;
    mutable QString m_text;
    mutable TextBuilder m_written;
};

} // namespace

QList<QIcon> frmListWindow::imageListOf(const QString& formName)
{
    if (formName == QLatin1String("frmAccounts"))
        return {QIcon(telephonePicture(16)), QIcon(noEntryPicture(16))};
    if (auto pictures = workstationImageList(formName); !pictures.isEmpty())
        return pictures;
    return {};
}

void shapeGrid(QTableView& grid)
{
    grid.verticalHeader()->hide();
    grid.verticalHeader()->setDefaultSectionSize(grid.fontMetrics().height() + 6);
    grid.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid.horizontalHeader()->setHighlightSections(false);
    grid.setWordWrap(false);
    // Tab moves on to the buttons; the arrow keys walk the cells.
    grid.setTabKeyNavigation(false);
}

frmListWindow::frmListWindow(ListWindow& window, QWidget* parent) : QWidget(parent), m_window(&window)
{
    setObjectName(window.formName());
    setWindowTitle(window.caption());

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lblMessage"));
    m_message->setWordWrap(true);

    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("List"));
    m_list->setSortingEnabled(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setAlternatingRowColors(true);
    shapeGrid(*m_list);
    auto* proxy = new ImageListProxy(imageListOf(window.formName()), m_list);
    proxy->setSourceModel(&window.list());
    attachGrid(*m_list, window);

    m_wait = new QLabel(QStringLiteral("Anzeige wird erstellt. Bitte warten..."), this);
    m_wait->setObjectName(QStringLiteral("picWait"));
    m_wait->setAlignment(Qt::AlignCenter);
    m_wait->setAutoFillBackground(true);

    auto* holder = new QWidget(this);
    m_stack = new QStackedLayout(holder);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_wait);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_message);
    layout->addWidget(holder, 1);

    auto* addNew = new QAction(QStringLiteral("&Neu..."), this);
    addNew->setObjectName(QStringLiteral("mnuAddNew"));
    addNew->setEnabled(window.isSwitchedOn(QStringLiteral("mnuAddNew")));
    addAction(addNew);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(&window, &ListWindow::captionChanged, this, &QWidget::setWindowTitle);
    connect(&window, &ListWindow::enabledChanged, this, &QWidget::setEnabled);
    connect(&window, &ListWindow::messageChanged, m_message, &QLabel::setText);
    connect(&window, &ListWindow::displayBlocked, this, [this](bool blocked) {
        // The grid hides while it is filled: the focus it had (also while a dialog is over the window) comes back
        // to it rather than staying where hiding moved it.
        if (blocked && !m_refocus)
            m_refocus = m_list->window()->focusWidget() == m_list;
        m_stack->setCurrentWidget(blocked ? static_cast<QWidget*>(m_wait) : m_list);
        if (!blocked && m_refocus) {
            m_refocus = false;
            m_list->setFocus();
        }
    });
    connect(&window, &ListWindow::switched, this, [this](const QString& control, bool on) {
        if (auto* action = findChild<QAction*>(control))
            action->setEnabled(on);
        else if (auto* widget = findChild<QWidget*>(control))
            widget->setEnabled(on);
    });
    setListModel(proxy);
    connect(&window.list(), &ListModel::columnWidthsChanged, this, [this] {
        if (revealsPassedOver())
            restartFit();
        applyWidths();
    });
    connect(&window.list(), &QAbstractItemModel::modelReset, this, [this] {
        restartFit();
        applyWidths();
    });
    connect(&window.list(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        takeRows(first, last);
        applyWidths();
    });
    connect(&window.list(), &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        m_fit.removeRows(first, last);
    });
    restartFit();
    applyWidths();
    m_list->viewport()->installEventFilter(this);
}

void frmListWindow::restartFit()
{
    m_paintedSinceRestart = false;
    m_fit.reset(m_list->model()->columnCount());
    // Hidden columns (IDs) take no measuring.
    if (m_window) {
        const auto& columns = m_window->list().columns();
        for (int c = 0; c < columns.size(); ++c)
            if (columns.at(c).widthTwips == 0)
                m_fit.passOver(c);
    }
    takeRows(0, m_list->model()->rowCount() - 1);
}

bool frmListWindow::revealsPassedOver() const
{
    if (!m_window)
        return false;
    const auto& columns = m_window->list().columns();
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).widthTwips > 0 && m_fit.passesOver(c))
            return true;
    return false;
}

int frmListWindow::rowsAScreenShows() const
{
    const QScreen* shown = screen();
    const int height = shown ? shown->geometry().height() : 1200;
    return height / std::max(1, m_list->verticalHeader()->defaultSectionSize()) + 1;
}

void frmListWindow::takeRows(int first, int last)
{
    // The rows the first paint can show are measured at once, so that it has their widths: no list is higher than
    // its screen. Rows further down, and rows written later in steps, wait for the next slice.
    const int rowsAtOnce = rowsAScreenShows();
    m_fit.addRows(first, last);
    if (first < rowsAtOnce && !m_fitQueued)
        fitSome((std::min(last, rowsAtOnce - 1) - first + 1) * m_list->model()->columnCount());
    else
        queueFit();
}

void frmListWindow::fitSome(int cells)
{
    const int margin = m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1;
    const int padding = 2 * margin + 2;
    const bool left = m_window
        ? m_fit.takeSome(ListFitCells(m_window->list(), *m_list->model()), m_list->fontMetrics(), padding,
              std::max(1, cells))
        : m_fit.takeSome(*m_list->model(), m_list->fontMetrics(), padding, std::max(1, cells));
    if (left)
        queueFit();
}

void frmListWindow::queueFit()
{
    if (m_fitQueued || !m_fit.hasRowsLeft())
        return;
    m_fitQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_fitQueued = false;
            // While the counter waits for a call the worker has the processor: a slice taken then only slows the
            // call down on a busy machine. The measuring goes on once the call is done.
            if (BackgroundCall::isRunning()) {
                BackgroundCall::whenIdle(this, [this] { queueFit(); });
                return;
            }
            // A list on screen shows its new rows first; the slices follow its paint.
            if (!m_paintedSinceRestart && m_list->viewport()->isVisible()) {
                m_fitAfterPaint = true;
                return;
            }
            // About a millisecond of measuring at a time: a list of 100,000 rows shows at once, and the next
            // command's answer or paint waits for at most one slice. Smaller slices spend more on the event loop's
            // turns than on the cells.
            const int changes = m_fit.changes();
            fitSome(2000);
            // Most slices of a long list find nothing wider.
            if (m_fit.changes() != changes)
                applyWidths();
        },
        Qt::QueuedConnection);
}

void frmListWindow::setListModel(QAbstractItemModel* model)
{
    m_list->setModel(model);
    if (!m_selection && m_window)
        m_selection = new GridSelectionSync(*m_list, m_window->list());
    else if (m_selection)
        m_selection->rewire();
}

void frmListWindow::applyWidths()
{
    if (!m_window)
        return;
    const auto& columns = m_window->list().columns();
    const int dpi = logicalDpiX();
    QList<int> shown, least, content;
    for (int c = 0; c < columns.size(); ++c) {
        const int width = columns.at(c).widthTwips;
        m_list->setColumnHidden(c, width == 0);
        if (width > 0) {
            // The widths the window gives are the least; a column widens to its widest text and its heading
            // where the list has room, and one of short texts makes room for a cut one.
            const int given = std::max(twipsToPixels(width, dpi), m_fit.minimumWidth(c));
            shown.append(c);
            least.append(given);
            content.append(contentWidth(c));
        }
    }
    const QList<int> widths = ValueColumnFit::fit(least, content, m_list->viewport()->width());
    int total = 0;
    for (int i = 0; i < shown.size(); ++i) {
        m_list->setColumnWidth(shown.at(i), widths.at(i));
        total += widths.at(i);
    }
    // Columns that share the grid's width can end a pixel or two past its edge through rounding each width alone:
    // no scroll bar for those pixels.
    const int over = total - m_list->viewport()->width();
    m_list->setHorizontalScrollBarPolicy(
        over > 0 && over <= shown.size() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

int frmListWindow::contentWidth(int column) const
{
    return std::max({m_fit.minimumWidth(column), m_fit.widestWidth(column),
        m_list->horizontalHeader()->sectionSizeHint(column)});
}

int frmListWindow::widthLacking() const
{
    if (!m_window)
        return 0;
    const auto& columns = m_window->list().columns();
    int needed = 0;
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).widthTwips > 0)
            needed += contentWidth(c);
    return std::max(0, needed - m_list->viewport()->width());
}

bool frmListWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && (event->type() == QEvent::Paint || event->type() == QEvent::Hide)) {
        // A grid hidden before its paint measures on without it.
        m_paintedSinceRestart = m_paintedSinceRestart || event->type() == QEvent::Paint;
        if (std::exchange(m_fitAfterPaint, false))
            queueFit();
    }
    // The widths follow the grid's width only: laying out a window resizes the grid several times, mostly in
    // its height alone.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize
        && static_cast<QResizeEvent*>(event)->size().width() != static_cast<QResizeEvent*>(event)->oldSize().width())
        applyWidths();
    return QWidget::eventFilter(watched, event);
}

} // namespace cafe::admin
