/*
 * Shows two lists of OrdersOnDesk in grids and passes clicks and keys on to the CounterOrder
 * presenter. The constructor gives each grid its model, ties the selections together and installs
 * this dialog as event filter on the two boxes whose keys the presenter wants to see. Key events
 * then pass through eventFilter(), which turns them into numeric codes with keyCodeOf() and
 * decides whether the box still gets them.
 */
#include "admin/windows/frmOrdersOnDesk.h"

#include "admin/core/ListModel.h"
#include "admin/lists/OrdersOnDesk.h"
#include "admin/windows/GridSelectionSync.h"
#include "admin/windows/GridKeys.h"
#include "admin/windows/Pictures.h"
#include "admin/windows/frmListWindow.h"

#include "ui_frmOrdersOnDesk.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

namespace cafe::admin {

namespace {

// The key codes the window's logic takes: the keypad's plus and minus have their own.
int keyCodeOf(const QKeyEvent& key)
{
    // Tested before the switch, as only the modifier tells the two plus keys apart: the keypad's
    // gives 107, the main one falls to the default and gives 43.
    if (key.modifiers() & Qt::KeypadModifier) {
        if (key.key() == Qt::Key_Plus)
            return 107;
        if (key.key() == Qt::Key_Minus)
            return 109;
    }
    switch (key.key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Up: return 38;
    case Qt::Key_Down: return 40;
    // Qt's codes below 0x100 are the Latin-1 characters, so A gives 65; other special keys, such
    // as F1, lie above and give 0.
    default: return key.key() < 0x100 ? key.key() : 0;
    }
}

} // namespace

frmOrdersOnDesk::frmOrdersOnDesk(CounterOrder& presenter, OrdersOnDesk& window, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmOrdersOnDesk>()), m_presenter(presenter)
{
    m_ui->setupUi(this);
    m_ui->PicTopic->setPixmap(orderPicture(32, false));
    showList(*m_ui->List, window.List());
    showList(*m_ui->ListOrder, window.ListOrder());
    // Made after showList(), because setModel() gives a view a new selection model.
    new GridSelectionSync(*m_ui->List, window.List());
    new GridSelectionSync(*m_ui->ListOrder, window.ListOrder());
    bind();
    // The presenter names the box by its object name; a name that fits no line edit is ignored.
    connect(&presenter, &CounterOrder::textSelected, this, [this](const QString& control, int start, int length) {
        if (auto* box = findChild<QLineEdit*>(control))
            box->setSelection(start, length);
    });
    connect(m_ui->List, &QAbstractItemView::doubleClicked, this,
        [this](const QModelIndex& index) { m_presenter.List_DblClick(index.row()); });
    // The keyboard's way to the same handler takes the current row, which is -1 when the grid has
    // no current cell.
    doubleClickByKeys(*m_ui->List, [this] { m_presenter.List_DblClick(m_ui->List->currentIndex().row()); });
    m_ui->txtStockItemName->installEventFilter(this);
    m_ui->txtQuantity->installEventFilter(this);
}

frmOrdersOnDesk::~frmOrdersOnDesk() = default;

bool frmOrdersOnDesk::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->txtStockItemName && event->type() == QEvent::KeyPress) {
        const int code = keyCodeOf(*static_cast<QKeyEvent*>(event));
        QLineEdit* box = m_ui->txtStockItemName;
        // selectionStart() is -1 without a selection, so the cursor stands in. With characters 3
        // to 6 selected the presenter gets 3.
        if (code == 8 || code == 46) {
            // The logic cuts the text first; the key then acts on what it left.
            m_presenter.txtStockItemName_KeyDown(code, box->hasSelectedText() ? box->selectionStart()
                                                                               : box->cursorPosition());
            return false;
        }
        // Up and Down belong to the presenter alone: returning true keeps them from the box.
        if (code == 38 || code == 40) {
            m_presenter.txtStockItemName_KeyDown(code, box->cursorPosition());
            return true;
        }
    } else if (watched == m_ui->txtQuantity && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A held key sends repeated releases; only the real one at the end counts.
        if (!key->isAutoRepeat())
            m_presenter.txtQuantity_KeyUp(keyCodeOf(*key));
    }
    return FormDialog::eventFilter(watched, event);
}

void frmOrdersOnDesk::showList(QTableView& view, ListModel& model)
{
    view.setModel(&model);
    view.setSortingEnabled(false);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    shapeGrid(view);
    view.horizontalHeader()->setStretchLastSection(true);
    const int dpi = logicalDpiX();
    int columnsWidth = 0;
    for (int c = 0; c < model.columns().size(); ++c) {
        const int width = model.columns().at(c).widthTwips;
        // A width of 0 marks a column that stays in the model but is not shown. Twips are 1/1440
        // inch, so 1440 of them make about 96 pixels at 96 dpi.
        view.setColumnHidden(c, width == 0);
        if (width > 0) {
            view.setColumnWidth(c, twipsToPixels(width, dpi));
            columnsWidth += view.columnWidth(c);
        }
    }
    // The design's columns fit side by side, with room for the scroll bar a long list brings.
    view.setMinimumWidth(columnsWidth + 2 * view.frameWidth() + view.verticalScrollBar()->sizeHint().width());
}

} // namespace cafe::admin
