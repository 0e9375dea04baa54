#pragma once

#include "admin/windows/ValueColumnFit.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractItemModel;
class QLabel;
class QTableView;
class QStackedLayout;

namespace cafe::admin {

class GridSelectionSync;
class ListWindow;

// The look every grid of the counter shares: rows of one line, plain left-aligned titles that a selected row does
// not make bold, no row numbers; Tab leaves the grid and the arrow keys walk its cells.
void shapeGrid(QTableView& grid);

// The display part of a list window (frmAccounts and the others): caption, message line, the list over the
// shared model with the window's image list, the wait cover while it is filled. objectName is the form's name.
class frmListWindow : public QWidget {
    Q_OBJECT
public:
    explicit frmListWindow(ListWindow& window, QWidget* parent = nullptr);

    QTableView* list() const { return m_list; }
    // Puts another view model over the window's list (a window's own pictures); the selection stays in step.
    void setListModel(QAbstractItemModel* model);
    // The pictures of the window's image list (ImageListOnlineOffline for the accounts).
    static QList<QIcon> imageListOf(const QString& formName);
    // Whether rows of a long list are still being measured for its date and money columns (in slices while
    // events run).
    bool isFitting() const { return m_fit.hasRowsLeft(); }
    // The width the grid lacks to show the widest text and the heading of every column whole; 0 when it has it.
    int widthLacking() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyWidths();
    int contentWidth(int column) const;
    // Measures the rows again from the first, the hidden columns passed over.
    void restartFit();
    // Whether a column the fit passes over is shown now.
    bool revealsPassedOver() const;
    // About how many rows a list as high as its screen shows.
    int rowsAScreenShows() const;
    void takeRows(int first, int last);
    // Measures about `cells` cells of the rows still to be measured; queues the rest.
    void fitSome(int cells);
    void queueFit();

    QPointer<ListWindow> m_window;
    QLabel* m_message;
    QTableView* m_list;
    QLabel* m_wait;
    QStackedLayout* m_stack;
    ValueColumnFit m_fit;
    GridSelectionSync* m_selection = nullptr;
    bool m_fitQueued = false;
    bool m_paintedSinceRestart = false; // the grid has been painted since its rows were last measured anew
    bool m_fitAfterPaint = false;       // a slice waits for that paint
    bool m_refocus = false;
};

} // namespace cafe::admin
