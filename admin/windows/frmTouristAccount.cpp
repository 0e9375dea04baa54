/*
 * Joins the widgets of the dialog to a presenter that holds the values and decides what the
 * buttons do. A user's edit goes out through setField under the widget's object name, and the
 * presenter's changed signal leads back to refresh, which reads the fields by the same names.
 * Showing, hiding and focus come as requests from the presenter too. Because object names are the
 * keys both ways, setupUi has to run before the boxes are watched.
 */
#include "admin/windows/frmTouristAccount.h"

#include "admin/core/TouristAccount.h"
#include "admin/windows/BoxLength.h"
#include "admin/windows/KeyboardFocus.h"
#include "schema/Schema.h"
#include "ui_frmTouristAccount.h"

#include <QKeyEvent>

namespace cafe::admin {

frmTouristAccount::frmTouristAccount(TouristAccountDialog& presenter, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmTouristAccount>()), m_presenter(presenter)
{
    setObjectName(TouristAccountDialog::formNameText());
    m_ui->setupUi(this);
    setWindowTitle(presenter.caption());
    limitBox(*m_ui->txtUserName,
        engine::Schema::textLengthOf(QStringLiteral("Tbl_Accounts"), QStringLiteral("UserName")), presenter);

    QPalette pal = m_ui->PicInfo->palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xFF));
    m_ui->PicInfo->setPalette(pal);

    for (QLineEdit* edit : {m_ui->txtAccountAmount, m_ui->txtUserName, m_ui->txtPassword, m_ui->txtExpiryDate,
             m_ui->txtRootCafe})
        watch(edit);
    for (QCheckBox* check : {m_ui->chkEnabled, m_ui->chkAllowPhoneCalls, m_ui->chkPrintInfo, m_ui->chkPrintLogo})
        watch(check);
    connect(m_ui->cmdOK, &QPushButton::clicked, this, [this] { m_presenter.cmdOK_Click(); });
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, [this] { m_presenter.cmdCancel_Click(); });

    connect(&m_presenter, &TouristAccountDialog::changed, this, &frmTouristAccount::refresh);
    connect(&m_presenter, &TouristAccountDialog::showRequested, this, [this](bool modal) {
        refresh();
        // exec() returns only when the dialog has ended, so a modal request holds its caller here;
        // one for a window already visible must not start a second loop.
        if (modal) {
            if (!isVisible())
                exec();
        } else {
            show();
        }
    });
    connect(&m_presenter, &TouristAccountDialog::hideRequested, this,
        [this] { endKeepingWindow(*this, QDialog::Accepted); });
    connect(&m_presenter, &TouristAccountDialog::focusRequested, this, [this](const QString& control) {
        if (QLineEdit* box = m_texts.value(control)) {
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
        }
    });
    // The title bar's close arrives here through reject(); Form_Close is called only while the
    // presenter still counts itself as visible.
    connect(this, &QDialog::rejected, this, [this] {
        if (m_presenter.isVisible())
            m_presenter.Form_Close();
    });
    resize(380, 420);
    refresh();
    m_ui->txtAccountAmount->setFocus();
}

// Defined here because the header only declares Ui::frmTouristAccount, and unique_ptr needs the
// complete type to delete it.
frmTouristAccount::~frmTouristAccount() = default;

void frmTouristAccount::watch(QLineEdit* e)
{
    e->installEventFilter(this);
    m_texts.insert(e->objectName(), e);
    // textEdited reports typing but not setText, so refresh can fill the box without sending the
    // value back.
    connect(e, &QLineEdit::textEdited, this, [this, e](const QString& t) { m_presenter.setField(e->objectName(), t); });
}

void frmTouristAccount::watch(QCheckBox* c)
{
    m_checks.insert(c->objectName(), c);
    // toggled also fires on setChecked, hence the m_refreshing test: without it refresh would
    // write each changed tick back to the presenter.
    connect(c, &QCheckBox::toggled, this, [this, c](bool on) {
        if (!m_refreshing)
            m_presenter.setField(c->objectName(), on);
    });
}

void frmTouristAccount::refresh()
{
    m_refreshing = true;
    setWindowTitle(m_presenter.caption());
    // Read before the loop, since disabling the focused box moves the focus and the test below
    // would then look at the wrong widget.
    QWidget* focused = focusWidget();
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        const QString value = m_presenter.field(it.key()).toString();
        // setText moves the cursor to the end, so an equal text is left alone and typing in the
        // middle is not disturbed.
        if ((*it)->text() != value)
            (*it)->setText(value);
        (*it)->setEnabled(m_presenter.isControlEnabled(it.key()));
    }
    // While the outcome of the store is unknown the keys go to OK, which tries again, and Return presses it: a box
    // disabled under the focus would hand it on to another control.
    const bool frozen = m_presenter.fieldsFrozen();
    // keyPressEvent below drops Return before QDialog can look for a default button, so OK must
    // also have the focus: a focused default button clicks itself.
    m_ui->cmdOK->setDefault(frozen);
    if (frozen && focused && !focused->isEnabled())
        m_ui->cmdOK->setFocus(Qt::OtherFocusReason);
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it)
        (*it)->setChecked(m_presenter.field(it.key()).toBool());
    m_ui->lblMessage->setText(m_presenter.field(QStringLiteral("lblMessage")).toString());
    m_refreshing = false;
}

void frmTouristAccount::keyPressEvent(QKeyEvent* event)
{
    // Esc is the cancel button; the title bar's close keeps the guest as generated.
    if (event->key() == Qt::Key_Escape) {
        // Returns without the base class, whose Esc handling calls reject() and would end in
        // Form_Close instead.
        m_presenter.cmdCancel_Click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return; // Enter acts only in the amount box
    QDialog::keyPressEvent(event);
}

bool frmTouristAccount::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Queued, because a mouse click places the cursor after the focus has arrived and would undo a
    // selection made at once.
    if (edit && event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
    if (edit && event->type() == QEvent::KeyPress && edit->objectName() == QLatin1String("txtAccountAmount")) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return and the keypad's Enter both go on as 13, the carriage return character.
            m_presenter.txtAccountAmount_KeyPress(13);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace cafe::admin
