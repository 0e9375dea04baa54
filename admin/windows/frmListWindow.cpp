#include "admin/windows/frmListWindow.h"

#include "admin/core/ListModel.h"
#include "admin/core/ListWindow.h"
#include "admin/windows/Pictures.h"
#include "admin/windows/WorkstationWindows.h"

#include <QAction>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace cafe::admin {

namespace {

// Turns a cell's picture index into the picture of the window's image list.
class ImageListProxy final : public QIdentityProxyModel {
public:
    ImageListProxy(QList<QIcon> icons, QObject* parent) : QIdentityProxyModel(parent), m_icons(std::move(icons)) {}
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DecorationRole) {
            const QVariant i = QIdentityProxyModel::data(index, ListModel::IconIndexRole);
            if (i.isValid() && i.toInt() >= 0 && i.toInt() < m_icons.size())
                return m_icons.at(i.toInt());
            return {};
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    QList<QIcon> m_icons;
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
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->setWordWrap(false);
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
    connect(&window, &ListWindow::messageChanged, m_message, &QLabel::setText);
    connect(&window, &ListWindow::displayBlocked, this,
        [this](bool blocked) { m_stack->setCurrentWidget(blocked ? static_cast<QWidget*>(m_wait) : m_list); });
    connect(&window, &ListWindow::switched, this, [this](const QString& control, bool on) {
        if (auto* action = findChild<QAction*>(control))
            action->setEnabled(on);
        else if (auto* widget = findChild<QWidget*>(control))
            widget->setEnabled(on);
    });
    connect(&window.list(), &ListModel::selectionChanged, this, &frmListWindow::showSelection);
    setListModel(proxy);
    connect(&window.list(), &ListModel::columnWidthsChanged, this, &frmListWindow::applyWidths);
    connect(&window.list(), &QAbstractItemModel::modelReset, this, &frmListWindow::applyWidths);
    applyWidths();
}

void frmListWindow::setListModel(QAbstractItemModel* model)
{
    m_list->setModel(model);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &frmListWindow::takeSelection);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, &frmListWindow::takeSelection);
    showSelection();
}

void frmListWindow::showSelection()
{
    if (!m_window || m_syncing)
        return;
    const ListModel& grid = m_window->list();
    QItemSelectionModel* selection = m_list->selectionModel();
    m_syncing = true;
    const int current = grid.currentRow();
    if (current < 0 || current >= m_list->model()->rowCount()) {
        selection->clearSelection();
        selection->clearCurrentIndex();
    } else {
        const QAbstractItemModel* model = m_list->model();
        const int last = std::min(std::max(current, grid.selectionEndRow()), model->rowCount() - 1);
        const int first = std::max(0, std::min(current, grid.selectionEndRow()));
        selection->setCurrentIndex(model->index(current, 0), QItemSelectionModel::NoUpdate);
        selection->select(QItemSelection(model->index(first, 0), model->index(last, model->columnCount() - 1)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_syncing = false;
}

void frmListWindow::takeSelection()
{
    if (!m_window || m_syncing)
        return;
    const QItemSelectionModel* selection = m_list->selectionModel();
    const QModelIndex current = selection->currentIndex();
    int row = current.isValid() ? current.row() : -1;
    int end = row;
    int first = -1, last = -1;
    for (const QModelIndex& index : selection->selectedRows()) {
        first = first < 0 ? index.row() : std::min(first, index.row());
        last = std::max(last, index.row());
    }
    if (row >= 0 && first >= 0)
        end = row <= first ? last : first;
    m_syncing = true;
    m_window->list().setSelection(row, end);
    m_syncing = false;
}

void frmListWindow::applyWidths()
{
    if (!m_window)
        return;
    const auto& columns = m_window->list().columns();
    const int dpi = logicalDpiX();
    int total = 0, shown = 0;
    for (int c = 0; c < columns.size(); ++c) {
        const int width = columns.at(c).widthTwips;
        m_list->setColumnHidden(c, width == 0);
        if (width > 0) {
            m_list->setColumnWidth(c, twipsToPixels(width, dpi));
            total += m_list->columnWidth(c);
            ++shown;
        }
    }
    // Columns that share the grid's width can end a pixel or two past its edge through rounding each width alone:
    // no scroll bar for those pixels.
    const int over = total - m_list->viewport()->width();
    m_list->setHorizontalScrollBarPolicy(over > 0 && over <= shown ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

} // namespace cafe::admin
