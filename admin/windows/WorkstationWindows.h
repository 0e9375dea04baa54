#pragma once

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QPointer>

class QListView;
class QTableView;

namespace cafe::admin {

class ClosedWindowsKept;
class ListWindow;
class ListWindows;

// The pictures of frmComputers (a monitor: the staff's switch, and whether the computer says itself that it is out of
// order) and picOnline and picOffline of frmScreenSaver (a page).
QPixmap computerPicture(int size, bool online, bool outOfOrder);
QPixmap pagePicture(int size, bool online);
// The image lists of the workstation windows; empty for other forms.
QList<QIcon> workstationImageList(const QString& formName);

// What every grid of the counter needs beyond the shared list widget: it tells its window its width in twips
// (the renderers divide it among the columns) and draws a picture alone in a cell where the cell's alignment
// puts it (centred in "Aktiv").
void attachGrid(QTableView& grid, ListWindow& window);

// frmReportingPackages "External Reporting Packages": the list box listReporingPackages with "&Add", "&Delete",
// "&Run" and "&Close" (the window's behaviour, when it has one, does the work; "&Close" and Esc save first, the
// close box does not). A modal show blocks until it is closed; closing unloads the window, so the next opening
// starts empty.
class frmReportingPackages final : public QDialog {
    Q_OBJECT
public:
    frmReportingPackages(
        ListWindows& windows, ListWindow& window, QWidget* parent = nullptr, ClosedWindowsKept* closed = nullptr);

    void reject() override;
    // Keeps its window (endKeepingWindow).
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<ListWindow> m_window;
    QListView* m_list;
};

// Makes the window of a form that is a dialog rather than a list in the main window; false for other forms.
// Closed, it waits in `closed` for the keys typed behind its close.
bool openWorkstationDialog(ListWindows& windows, ListWindow& window, QWidget* parent, ClosedWindowsKept* closed);

} // namespace cafe::admin
