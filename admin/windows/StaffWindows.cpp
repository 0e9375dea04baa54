/*
 * Shows the work-time log as a dialog around a list widget and follows its ListWindow: caption,
 * switches and show requests arrive as signals, while clicks go to the EmployeeLogWindow belonging
 * to that window. openStaffWindow chooses by form name, and true tells its caller that the window
 * is dealt with.
 */
#include "admin/windows/StaffWindows.h"

#include "admin/core/ListWindow.h"
#include "admin/staff/EmployeeLogWindow.h"
#include "admin/windows/KeyboardFocus.h"
#include "admin/windows/ListDialogLife.h"
#include "admin/windows/PeopleWindows.h"
#include "admin/windows/frmListWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace cafe::admin {

frmEmployeeLog::frmEmployeeLog(ListWindows& windows, ListWindow& window, QWidget* parent, ClosedWindowsKept* closed)
    : QDialog(parent), m_window(&window)
{
    setObjectName(window.formName());
    setWindowTitle(window.caption().isEmpty() ? QStringLiteral("Employee Log") : window.caption());
    setModal(true);

    auto* list = new frmListWindow(window, this);
    // The dialog itself carries the form name, so the list inside gets another and a search by
    // name can tell them apart.
    list->setObjectName(QStringLiteral("frmEmployeeLogList"));
    extendPeopleWindow(*list, window);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default, so Enter pressed in the list could otherwise
        // click one.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* sum = button("cmdSum", QStringLiteral("S&umme"));
    m_delete = button("CmdDelete", QStringLiteral("Log &löschen"));
    QPushButton* close = button("cmdClose", QStringLiteral("&Schliessen"));
    connect(sum, &QPushButton::clicked, this, [this] {
        if (EmployeeLogWindow* w = EmployeeLogWindow::of(m_window))
            w->cmdSum_Click();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (EmployeeLogWindow* w = EmployeeLogWindow::of(m_window))
            w->CmdDelete_Click();
    });
    // accept() ends in done(), so this button also passes through the override below.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(list, 1);
    buttons->setContentsMargins(8, 0, 8, 0);
    layout->addLayout(buttons);
    resize(760, 420);

    connect(&window, &ListWindow::captionChanged, this, &QWidget::setWindowTitle);
    connect(&window, &ListWindow::switched, this, [this](const QString& control, bool on) {
        if (control == m_delete->objectName())
            m_delete->setVisible(on);
    });
    connect(&window, &ListWindow::showRequested, this, [this](bool modal) {
        // Read afresh at each show, because a switch set before this dialog was connected, as
        // openStaffWindow does with CmdDelete, sent it no signal.
        m_delete->setVisible(m_window && m_window->isSwitchedOn(m_delete->objectName()));
        if (EmployeeLogWindow* w = EmployeeLogWindow::of(m_window))
            w->Form_Activate();
        // exec() returns only once the dialog is closed, so the activation has to come before it.
        if (modal)
            exec();
        else
            show();
    });
    tieDialogToListWindow(*this, windows, window, closed);
}

void frmEmployeeLog::done(int result)
{
    endKeepingWindow(*this, result);
}

bool openStaffWindow(ListWindows& windows, ListWindow& window, QWidget* parent, ClosedWindowsKept* closed)
{
    // The search's results show inside the search window.
    if (window.formName() == QLatin1String("frmSearch"))
        return true;
    if (window.formName() != QLatin1String("frmEmployeeLog"))
        return false;
    // Must precede the dialog, which reads the switch when shown; the delete button thus stays
    // hidden until it is switched on.
    window.setDesignSwitch(QStringLiteral("CmdDelete"), false);
    new frmEmployeeLog(windows, window, parent, closed);
    return true;
}

} // namespace cafe::admin
