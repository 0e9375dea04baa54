#include "admin/windows/frmNewStock.h"

#include "ui/CafeIcons.h"
#include "ui_frmNewStock.h"

namespace cafe::admin {

frmNewStock::frmNewStock(NewStock& presenter, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmNewStock>())
{
    m_ui->setupUi(this);
    // A compiled-in picture: the fonts of a cafe's desktop need not hold a parcel sign.
    m_ui->PicTopic->setPixmap(cafeIcon(QStringLiteral("emblem-package")).pixmap(32, 32));
    bind();
    limitToColumns("Tbl_Stocks", {{"txtStockName", "StockName"}, {"txtDescription", "Description"}});
    limitToColumns("Tbl_WareHouse", {{"txtInputDate", "InputDate"}});
}

frmNewStock::~frmNewStock() = default;

} // namespace cafe::admin
