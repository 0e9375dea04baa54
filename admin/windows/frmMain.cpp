#include "admin/windows/frmMain.h"

#include "admin/core/MainPresenter.h"

#include <QCloseEvent>
#include <QStatusBar>

namespace cafe::admin {

frmMain::frmMain(MainPresenter& presenter, QWidget* parent) : QMainWindow(parent), m_presenter(presenter)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(MainPresenter::caption());
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    resize(800, 600);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    m_presenter.close();
    event->accept();
    Q_EMIT closed();
}

} // namespace cafe::admin
