/*
 * Builds the main diagnosis window and the small progress dialog that a run reports to. A click on
 * the start button leads to startDiagnosis(), which hands both text fields and a fresh
 * ProgressWindow to the presenter's run(). The presenter's cleared and rowAdded signals make the
 * list model fetch the rows again, and the view repaints from that. Two columns hold icon numbers,
 * which the model turns into pictures through listIcon(). Cancelling only sets a flag in the
 * dialog, and step() passes it back to its caller.
 */
#include "tools/diagnosis/window/DiagnosisWindow.h"

#include "common/CafeData.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

#include "ui/ResultTableModel.h"
#include <QVBoxLayout>

namespace cafe::diagnosis {

// Draws the icon anew on each call. A number outside the four cases gives a fully transparent
// icon, not a null one.
QIcon listIcon(int number)
{
    QPixmap pixmap(16, 16);
    // A new QPixmap has undefined content, so it must be cleared before the shapes are drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    switch (number) {
    case IconOffline:
        p.setBrush(QColor(200, 40, 40));
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        // The pen changes only after the ellipse, so the disc keeps its thin black outline and the
        // cross is white.
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
        break;
    case IconOnline:
        p.setBrush(QColor(40, 170, 60));
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        break;
    case IconEnabled:
        p.setPen(QPen(QColor(30, 90, 200), 2.5));
        p.drawLine(QPointF(3, 8.5), QPointF(6.5, 12));
        p.drawLine(QPointF(6.5, 12), QPointF(13, 4));
        break;
    case IconNoAddress:
        p.setBrush(QColor(240, 200, 40));
        p.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(14.5, 14), QPointF(1.5, 14)}));
        p.drawText(QRectF(0, 3, 16, 12), Qt::AlignCenter, QStringLiteral("?"));
        break;
    default:
        break;
    }
    return QIcon(pixmap);
}

namespace {

// The list: text where there is text, the icon number of "Status" and "Aktiviert" as a picture.
class DiagnosisModel final : public ResultTableModel {
public:
    explicit DiagnosisModel(DiagnosisPresenter& presenter, QObject* parent)
        : ResultTableModel(listColumns(), parent)
    {
        // Both signals reload the whole table from rows(), so the model keeps no row bookkeeping
        // of its own. The presenter is held by reference and read whenever a signal arrives.
        auto refresh = [this, &presenter] { setTable(presenter.rows()); };
        connect(&presenter, &DiagnosisPresenter::cleared, this, refresh);
        connect(&presenter, &DiagnosisPresenter::rowAdded, this, refresh);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const bool icon = index.column() == ColStatus || index.column() == ColEnabled;
        if (!icon || !index.isValid())
            return ResultTableModel::data(index, role);
        // The number is withheld as text, otherwise it would appear next to its picture.
        if (role == Qt::DisplayRole)
            return {};
        if (role == Qt::DecorationRole)
            return listIcon(value(index.row(), index.column()).toInt());
        return ResultTableModel::data(index, role);
    }

    // Static because the constructor calls it for the base class argument, before the model itself
    // exists. A new column needs both a width and a title here: a missing width would become 0,
    // and at() must not go past the end of the titles.
    static QList<TableColumn> listColumns()
    {
        // Design widths in twips at 96 dpi.
        const int widths[ColumnCount] = {118, 176, 118, 118, 235, 235, 235};
        QList<TableColumn> columns;
        const QStringList titles = columnTitles();
        for (int c = 0; c < ColumnCount; ++c) {
            TableColumn column;
            column.index = c;
            column.caption = titles.at(c);
            column.width = widths[c];
            if (c == ColStatus || c == ColEnabled)
                column.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
            column.form = TableColumn::Form::Text;
            columns << column;
        }
        return columns;
    }
};

// Centres the icon of the picture columns.
class IconDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base class fills the option from the model first. The placement has to follow it, or the
    // base call could overwrite it. With the decoration on top and no text, the icon is centred
    // across the cell.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationPosition = QStyleOptionViewItem::Top;
        option->decorationAlignment = Qt::AlignCenter;
    }
};

} // namespace

// CustomizeWindowHint with only the title hint leaves out the close button, so the dialog itself
// offers just the button and Esc for cancelling.
ProgressWindow::ProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Status"));
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    layout->addLayout(row);
    // The click does not close the dialog. It stays open until hide(), and the flag is answered by
    // the next step().
    connect(cancel, &QPushButton::clicked, this, [this] { m_cancelRequested = true; });
    setFixedSize(339, 99); // 5085 x 1485 twips
}

void ProgressWindow::show(int minimum, int maximum)
{
    // Clears a cancel left from an earlier use, so the same dialog can serve another run.
    m_cancelRequested = false;
    setWindowTitle(QStringLiteral("Status"));
    m_bar->setRange(minimum, maximum);
    m_bar->setValue(minimum);
    // The qualified name picks QDialog's show(), which the two-argument overload hides here. It
    // returns at once and does not block.
    QDialog::show();
}

bool ProgressWindow::step(int value, const QString& caption)
{
    m_bar->setValue(value);
    // Delivers waiting events, so the bar repaints and a click on the cancel button gets through
    // even though the caller has not returned to the event loop. The flag is read after this, so
    // such a click counts in this very step.
    QCoreApplication::processEvents();
    setWindowTitle(caption);
    return m_cancelRequested;
}

void ProgressWindow::hide()
{
    QDialog::hide();
}

// QDialog calls this for Esc and for a close request. The base version is deliberately not called,
// so the dialog stays visible while the cancel waits to be noticed.
void ProgressWindow::reject()
{
    m_cancelRequested = true;
}

// The presenter is a member and so is destroyed before QWidget deletes its children. The list
// model therefore outlives it briefly, but its connections end with the presenter.
DiagnosisWindow::DiagnosisWindow(Prompter& prompter, HostResolver& resolver, Pinger& pinger, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_presenter(prompter, resolver, pinger, this)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Zorvane Diagnose"));

    // The cafe database that scripts/run.sh made, when there is one: it is asked for each time, and that is the one.
    m_database = new QLineEdit(existingCafeDatabase());
    m_database->setObjectName(QStringLiteral("txtDataBase"));
    auto* browse = new QPushButton(QStringLiteral("..."));
    browse->setObjectName(QStringLiteral("cmdBrowse"));
    browse->setFixedWidth(28);
    auto* dbFrame = new QGroupBox(QStringLiteral("Datenbank"));
    auto* dbRow = new QHBoxLayout(dbFrame);
    dbRow->addWidget(m_database);
    dbRow->addWidget(browse);

    m_clientPath = new QLineEdit(kDefaultInstallPath);
    m_clientPath->setObjectName(QStringLiteral("txtClientPath"));
    auto* start = new QPushButton(QStringLiteral("Diagnose Starten"));
    start->setObjectName(QStringLiteral("cmdStartClientPCDiagnosis"));
    m_list = new QTableView;
    m_list->setObjectName(QStringLiteral("ListClientPC"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setShowGrid(false);
    m_list->setTabKeyNavigation(false);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(20);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* model = new DiagnosisModel(m_presenter, this);
    m_model = model;
    // The model must be set before the resize modes below, because the header has no sections to
    // address until then.
    m_list->setModel(model);
    applyColumnWidths(*m_list, model->columns());
    // The design widths add up to more than the window: the version columns share what the others leave, so
    // every column shows without scrolling.
    for (int c = ColName; c <= ColEnabled; ++c)
        m_list->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // Relies on the column order: everything after ColEnabled stretches, everything from ColName
    // up to it fits its content. A column added in between changes group by its position.
    for (int c = ColEnabled + 1; c < ColumnCount; ++c)
        m_list->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
    // The view does not take ownership of column delegates, so the list is made the parent. One
    // instance serves both picture columns.
    auto* icons = new IconDelegate(m_list);
    m_list->setItemDelegateForColumn(ColStatus, icons);
    m_list->setItemDelegateForColumn(ColEnabled, icons);

    auto* pcFrame = new QGroupBox(QStringLiteral("PC Diagnose (Zorvane Client)"));
    auto* pcLayout = new QVBoxLayout(pcFrame);
    pcLayout->addWidget(new QLabel(QStringLiteral("UNC Installationspfad (z.B. /net/{ComputerName}/opt/cafe/)")));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_clientPath);
    pathRow->addWidget(start);
    pcLayout->addLayout(pathRow);
    pcLayout->addWidget(m_list);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dbFrame);
    layout->addWidget(pcFrame, 1);

    connect(browse, &QPushButton::clicked, this, [this] {
        // An empty result leaves the typed path as it was.
        if (auto path = m_presenter.browseDatabase(m_database->text()))
            m_database->setText(*path);
    });
    connect(start, &QPushButton::clicked, this, &DiagnosisWindow::startDiagnosis);
    connect(&m_presenter, &DiagnosisPresenter::busyChanged, this, [this](bool busy) {
        // Override cursors form a stack, so each busy signal with true needs exactly one with
        // false, or the wait cursor remains.
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
        // Paints immediately instead of waiting for the event loop.
        if (!busy)
            repaint();
    });
    setFixedSize(840, 546); // 12600 x 8190 twips
}

QAbstractItemModel* DiagnosisWindow::model() const
{
    return m_model;
}

// The dialog lives on the stack and is destroyed on return, so run() must not keep a reference to
// it. Both texts are passed as typed, with any {ComputerName} placeholder still in the path.
void DiagnosisWindow::startDiagnosis()
{
    ProgressWindow progress(this);
    progress.setWindowModality(Qt::NonModal);
    m_presenter.run(m_database->text(), m_clientPath->text(), progress);
}

} // namespace cafe::diagnosis
