#include "admin/windows/frmOrdersOnDesk.h"

#include "admin/core/ListModel.h"
#include "admin/lists/OrdersOnDesk.h"
#include "admin/windows/Pictures.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace cafe::admin {

frmOrdersOnDesk::frmOrdersOnDesk(OrdersOnDesk& window, QWidget* parent) : QDialog(parent)
{
    setObjectName(OrdersOnDesk::formName());
    setWindowTitle(QStringLiteral("Bestellung annehemen"));

    auto* goodsFrame = new QGroupBox(QStringLiteral("Waren"), this);
    goodsFrame->setObjectName(QStringLiteral("Frame1"));
    auto* goodsLabel = new QLabel(QStringLiteral("Verfügbare Waren"), goodsFrame);
    goodsLabel->setObjectName(QStringLiteral("Label2"));
    auto* goodsLayout = new QVBoxLayout(goodsFrame);
    goodsLayout->addWidget(goodsLabel);
    goodsLayout->addWidget(listOver(window.List(), QStringLiteral("List")));

    auto* orderFrame = new QGroupBox(QStringLiteral("Status der Bestellung"), this);
    orderFrame->setObjectName(QStringLiteral("Frame2"));
    auto* orderLayout = new QVBoxLayout(orderFrame);
    orderLayout->addWidget(listOver(window.ListOrder(), QStringLiteral("ListOrder")));

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto* cancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* frames = new QHBoxLayout;
    frames->addWidget(goodsFrame, 1);
    frames->addWidget(orderFrame, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames, 1);
    layout->addLayout(buttons);
    resize(860, 420);
}

QTableView* frmOrdersOnDesk::listOver(ListModel& model, const QString& name)
{
    auto* view = new QTableView(this);
    view->setObjectName(name);
    view->setModel(&model);
    view->setSortingEnabled(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setWordWrap(false);
    const int dpi = logicalDpiX();
    int columnsWidth = 0;
    for (int c = 0; c < model.columns().size(); ++c) {
        const int width = model.columns().at(c).widthTwips;
        view->setColumnHidden(c, width == 0);
        if (width > 0) {
            view->setColumnWidth(c, twipsToPixels(width, dpi));
            columnsWidth += view->columnWidth(c);
        }
    }
    // The design's columns fit side by side, with room for the scroll bar a long list brings.
    view->setMinimumWidth(columnsWidth + 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width());
    return view;
}

} // namespace cafe::admin
