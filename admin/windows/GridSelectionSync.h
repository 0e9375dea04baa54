#pragma once

#include <QObject>
#include <QPointer>

class QTableView;

namespace cafe::admin {

class ListModel;

// Keeps a grid's selection and its ListModel's current and end rows in step, both ways: the view shows what a
// presenter selects, and a click or a keyboard selection reaches the model. The view's model is the ListModel or
// a proxy with the same rows; after the view gets another model, call rewire.
class GridSelectionSync final : public QObject {
    Q_OBJECT
public:
    GridSelectionSync(QTableView& view, ListModel& model);
    void rewire();

private:
    void show();
    void take();
    // The column the current cell goes to: the view's current one where it is shown, else the first shown one.
    int shownColumn() const;

    QTableView& m_view;
    QPointer<ListModel> m_model;
    bool m_syncing = false;
};

} // namespace cafe::admin
