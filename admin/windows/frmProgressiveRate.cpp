/*
 * Builds the price steps dialog from its generated form and a grid made in code. The grid is
 * placed in the form's GridHolder, shows the list window's model and shares its selection through
 * GridSelectionSync. bind() runs last, when the grid and the tab order are ready.
 */
#include "admin/windows/frmProgressiveRate.h"

#include "admin/core/ListWindow.h"
#include "admin/windows/GridSelectionSync.h"
#include "admin/windows/frmListWindow.h"
#include "ui_frmProgressiveRate.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace cafe::admin {

frmProgressiveRate::frmProgressiveRate(ProgressiveRate& presenter, ListWindow& window, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmProgressiveRate>())
{
    m_ui->setupUi(this);
    auto* grid = new QTableView(m_ui->GridHolder);
    grid->setObjectName(QStringLiteral("Grid"));
    grid->setModel(&window.list());
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    shapeGrid(*grid);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto* layout = new QVBoxLayout(m_ui->GridHolder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    // Follows setModel(), which replaces the grid's selection model.
    new GridSelectionSync(*grid, window.list());
    // The grid stands left of the boxes: Tab reaches it first, as it reads.
    QWidget* previous = grid;
    for (QWidget* next : std::initializer_list<QWidget*>{m_ui->txtTime, m_ui->txtMoney, m_ui->cmdAddToList,
             m_ui->cmdEdit, m_ui->CmdDelete, m_ui->cmdClear, m_ui->CmdSave, m_ui->cmdCancel}) {
        // Each call puts one widget right after the one before it, so the pairs must run in order:
        // grid to txtTime, txtTime to txtMoney, and so on to cmdCancel.
        setTabOrder(previous, next);
        previous = next;
    }
    bind();
}

frmProgressiveRate::~frmProgressiveRate() = default;

} // namespace cafe::admin
