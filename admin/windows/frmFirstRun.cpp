/*
 * Shows the stored connection settings and takes new ones, with an administrator to create if
 * wished. The form checks nothing itself: each button hands the boxes' contents to the presenter,
 * which browses, tests, saves or cancels. The window does not close itself either; its owner puts
 * it away when the presenter reports that it has finished.
 */
#include "admin/windows/frmFirstRun.h"

#include "admin/core/FirstRunPresenter.h"
#include "ui_frmFirstRun.h"

#include <algorithm>

namespace cafe::admin {

frmFirstRun::frmFirstRun(FirstRunPresenter& presenter, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmFirstRun>()), m_presenter(presenter)
{
    m_ui->setupUi(this);
    setWindowTitle(FirstRunPresenter::caption());
    // Goes before the getters below, which fill the boxes from what it loaded.
    m_presenter.load();
    m_ui->txtDataBaseName->setText(m_presenter.shownDataBaseName());
    m_ui->txtDataBaseName->setCursorPosition(0); // a long locator shows from its start
    m_ui->txtServerName->setText(m_presenter.serverName());
    // The two frames' boxes start in one column.
    const QList<QLabel*> labels{m_ui->lblDataBaseName, m_ui->lblServerName, m_ui->lblFirstName, m_ui->lblLastName,
        m_ui->lblPassword, m_ui->lblPasswordConfirm};
    int labelWidth = 0;
    // With hints of 90, 140 and 60 pixels each label gets at least 140.
    for (const QLabel* label : labels)
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    for (QLabel* label : labels)
        label->setMinimumWidth(labelWidth);
    // Wide enough for a PostgreSQL locator, and as high as the message needs at that width.
    const int width = 680;
    // Asked after the labels have their widths, which change the layout. It is -1 when no height
    // depends on the width; the size hint serves then.
    const int height = heightForWidth(width);
    resize(width, height > 0 ? height : sizeHint().height());

    connect(m_ui->cmdBrowse, &QPushButton::clicked, this, [this] {
        // No choice leaves the typed name as it was.
        if (const auto chosen = m_presenter.browse(m_ui->txtDataBaseName->text()))
            m_ui->txtDataBaseName->setText(*chosen);
    });
    connect(m_ui->cmdTestConnection, &QPushButton::clicked, this,
        [this] { m_presenter.testConnection(m_ui->txtDataBaseName->text()); });
    connect(m_ui->cmdOK, &QPushButton::clicked, this, [this] {
        FirstRunInput input;
        input.dataBaseName = m_ui->txtDataBaseName->text();
        input.serverName = m_ui->txtServerName->text();
        input.createAdmin = m_ui->chkCreateAdmin->isChecked();
        input.firstName = m_ui->txtFirstName->text();
        input.lastName = m_ui->txtLastName->text();
        input.password = m_ui->txtPassword->text();
        input.passwordConfirm = m_ui->txtPasswordConfirm->text();
        m_presenter.save(input);
    });
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, [this] { m_presenter.cancel(); });
}

frmFirstRun::~frmFirstRun() = default;

void frmFirstRun::reject()
{
    // Esc and the close box mean the same as the cancel button. QDialog::reject() is not called,
    // so the window stays until its owner hides it.
    m_presenter.cancel();
}

} // namespace cafe::admin
