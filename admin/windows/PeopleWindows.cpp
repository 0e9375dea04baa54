#include "admin/windows/PeopleWindows.h"

#include "admin/core/ListModel.h"
#include "admin/core/ListWindow.h"
#include "admin/lists/GridWidth.h"
#include "admin/windows/Pictures.h"
#include "admin/windows/frmListWindow.h"

#include <QAction>
#include <QEvent>
#include <QIdentityProxyModel>
#include <QKeySequence>
#include <QPointer>
#include <QTableView>

namespace cafe::admin {

namespace {

// Reports the list's width in twips whenever it changes on the screen; a list not yet laid out on the screen
// leaves the design width in place.
class WidthReporter final : public QObject {
public:
    WidthReporter(QTableView& view, ListWindow& window) : QObject(&view), m_view(view), m_window(&window)
    {
        view.viewport()->installEventFilter(this);
        report();
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            report();
        return false;
    }

private:
    void report()
    {
        const int dpi = m_view.logicalDpiX();
        if (m_window && dpi > 0 && m_view.isVisible() && m_view.viewport()->width() > 0)
            reportWidthTwips(*m_window, m_view.viewport()->width() * 1440 / dpi);
    }

    QTableView& m_view;
    QPointer<ListWindow> m_window;
};

// ImageListLogType: picture 1 the telephone receiver of the call rows.
class LogTypeImages final : public QIdentityProxyModel {
public:
    explicit LogTypeImages(QObject* parent) : QIdentityProxyModel(parent), m_telephone(telephonePicture(16)) {}
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DecorationRole) {
            const QVariant i = QIdentityProxyModel::data(index, ListModel::IconIndexRole);
            return i.isValid() && i.toInt() == 0 ? QVariant(m_telephone) : QVariant();
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    QIcon m_telephone;
};

} // namespace

void extendPeopleWindow(frmListWindow& widget, ListWindow& window)
{
    new WidthReporter(*widget.list(), window);
    if (window.formName() != QLatin1String("frmGeneralLog"))
        return;

    auto* images = new LogTypeImages(widget.list());
    images->setSourceModel(&window.list());
    widget.setListModel(images);

    auto* report = new QAction(QStringLiteral("Report erstellen"), &widget);
    report->setObjectName(QStringLiteral("mnuCreateReport"));
    report->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    // Only while the log is the active window: otherwise the key is the cafe rate's.
    report->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    auto apply = [report](bool on) {
        report->setEnabled(on);
        report->setVisible(on);
    };
    apply(window.isSwitchedOn(report->objectName()));
    widget.addAction(report);
    QObject::connect(&window, &ListWindow::switched, report, [report, apply](const QString& control, bool on) {
        if (control == report->objectName())
            apply(on);
    });
}

} // namespace cafe::admin
