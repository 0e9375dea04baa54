#include "admin/windows/frmNewEmployee.h"

#include "ui_frmNewEmployee.h"

#include <QFocusEvent>
#include <QPalette>
#include <QPlainTextEdit>

namespace cafe::admin {

frmNewEmployee::frmNewEmployee(NewEmployee& presenter, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmNewEmployee>()), m_presenter(presenter)
{
    m_ui->setupUi(this);
    bind();
    m_ui->txtSecurityLevel->installEventFilter(this);
    // The level's description stands selected whole whenever it changes.
    QPlainTextEdit* info = m_ui->txtSecurityInfo;
    connect(info, &QPlainTextEdit::textChanged, info, &QPlainTextEdit::selectAll);
    // Drawn only while the box has the focus: a read-only text shown highlighted looks as if typing would replace it.
    QPalette palette = info->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, palette.brush(QPalette::Inactive, QPalette::Base));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText, palette.brush(QPalette::Inactive, QPalette::Text));
    info->setPalette(palette);
}

frmNewEmployee::~frmNewEmployee() = default;

bool frmNewEmployee::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the box checks it; its own list and a message box over the dialog do not leave it.
    if (watched == m_ui->txtSecurityLevel && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            m_presenter.txtSecurityLevel_LostFocus();
    }
    return FormDialog::eventFilter(watched, event);
}

} // namespace cafe::admin
