#include "admin/windows/FormDialog.h"

#include "admin/windows/BoxLength.h"
#include "admin/windows/KeyboardFocus.h"
#include "admin/windows/SelectOnFocus.h"
#include "admin/windows/WidgetFields.h"
#include "schema/Schema.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QPalette>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace cafe::admin {

FormDialog::FormDialog(DialogPresenter& presenter, QWidget* parent) : QDialog(parent), m_p(presenter)
{
    setObjectName(presenter.formName());
}

void FormDialog::limitToColumns(const char* table, std::initializer_list<std::pair<const char*, const char*>> boxes)
{
    for (const auto& [box, column] : boxes) {
        const int length = engine::Schema::textLengthOf(QString::fromLatin1(table), QString::fromLatin1(column));
        QLineEdit* edit = findChild<QLineEdit*>(QString::fromLatin1(box));
        if (!edit)
            if (auto* combo = findChild<QComboBox*>(QString::fromLatin1(box)))
                edit = combo->lineEdit();
        if (edit && length > 0)
            limitBox(*edit, length, m_p);
    }
}

void FormDialog::bind()
{
    setObjectName(m_p.formName());
    setWindowTitle(m_p.caption());
    // Before the controls are shown: showing one may change another (a slider keeping to its range).
    connect(&m_p, &DialogPresenter::fieldChanged, this, &FormDialog::showValue);
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString name = w->objectName();
        // Unnamed parts and the parts of compound controls (a combo's edit, a spin box's) carry no field.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            connect(e, &QLineEdit::textEdited, this, [this, name](const QString& t) { take(name, t); });
            // A box with an Enter of its own keeps the key from the default button.
            if (hasHandler(name, "_KeyPress"))
                e->installEventFilter(this);
        } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
            // As in every text box of the counter, Tab moves on; a tab character has no place in these texts.
            t->setTabChangesFocus(true);
            connect(t, &QPlainTextEdit::textChanged, this,
                [this, name, t] { take(name, t->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"))); });
        } else if (auto* b = qobject_cast<QComboBox*>(w)) {
            connect(b, &QComboBox::currentTextChanged, this, [this, name](const QString& t) { take(name, t); });
            if (b->isEditable()) {
                connect(b, &QComboBox::editTextChanged, this, [this, name](const QString& t) { take(name, t); });
                b->installEventFilter(this);
                b->lineEdit()->installEventFilter(this);
            }
            connect(b, &QComboBox::activated, this, [this, name, b] {
                take(name, b->currentText());
                invoke(name, "_Click");
            });
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* a = static_cast<QAbstractButton*>(w);
            connect(a, &QAbstractButton::toggled, this, [this, name](bool on) { take(name, on); });
            connect(a, &QAbstractButton::clicked, this, [this, name] { invoke(name, "_Click"); });
        } else if (auto* p = qobject_cast<QPushButton*>(w)) {
            // A button the form keeps from Enter (a step that only changes a box) stays so.
            if (!p->autoDefault())
                m_enterless.insert(p);
            // Unless the dialog has a default button (below), Enter presses none: a first button of the chain
            // would take the part.
            p->setAutoDefault(false);
            connect(p, &QPushButton::clicked, this, [this, name] { invoke(name, "_Click"); });
        } else if (auto* s = qobject_cast<QSlider*>(w)) {
            connect(s, &QSlider::valueChanged, this, [this, name](int v) { take(name, v); });
        } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            // Every page's tab shows whole: the dialog is as wide as its tabs.
            tabs->setUsesScrollButtons(false);
            tabs->tabBar()->setElideMode(Qt::ElideNone);
            connect(tabs, &QTabWidget::currentChanged, this, [this, name](int i) { take(name, i + 1); });
        }
        if (m_p.field(name).isValid())
            showValue(name);
        if (!m_p.items(name).isEmpty())
            showItems(name);
    }
    for (const QString& control : m_p.hiddenControls())
        showState(control);
    for (const QString& control : m_p.disabledControls())
        showState(control);
    for (const QString& control : m_p.lockedControls())
        showState(control);
    chooseDefaultButton();
    selectTextOnFocus(*this);

    connect(&m_p, &DialogPresenter::controlChanged, this, &FormDialog::showState);
    connect(&m_p, &DialogPresenter::itemsChanged, this, &FormDialog::showItems);
    connect(&m_p, &DialogPresenter::captionChanged, this, &QWidget::setWindowTitle);
    connect(&m_p, &DialogPresenter::focusRequested, this, [this](const QString& control) {
        if (auto* w = findChild<QWidget*>(control))
            admin::bringForward(*this, *w);
    });
    connect(&m_p, &DialogPresenter::showRequested, this, [this](bool modal) {
        if (!modal) {
            show();
            return;
        }
        if (m_inExec)
            return;
        m_inExec = true;
        exec();
        m_inExec = false;
    });
    connect(&m_p, &DialogPresenter::hideRequested, this, [this] { done(QDialog::Accepted); });
}

void FormDialog::reject()
{
    // Esc and the close box: the presenter decides (the cancel button, or nothing while it is hidden).
    m_p.escape();
}

void FormDialog::done(int result)
{
    endKeepingWindow(*this, result);
}

bool FormDialog::event(QEvent* event)
{
    // Once per opening: a message box closing over the dialog activates it again, which the dialogs' activation
    // (that resets a choice to its default) must not follow.
    if (event->type() == QEvent::Show) {
        m_activated = false;
        growToWrappedTexts();
    }
    if (event->type() == QEvent::WindowActivate)
        activate();
    const bool handled = QDialog::event(event);
    // A text set while the dialog shows (a refusal in the header) reaches this layout only once the header's own
    // layout has been laid out again, which asks for this one: only then is its height for the width known.
    if (event->type() == QEvent::LayoutRequest && isVisible())
        growToWrappedTexts();
    return handled;
}

void FormDialog::activate()
{
    // An activation the window system delivers late, once the dialog was closed, opens nothing.
    if (m_activated || !isVisible())
        return;
    m_activated = true;
    m_p.Form_Activate();
    // Typing goes into a field at once: the control the presenter chose (asked for maybe before it could take the
    // focus), else the first field of the first page.
    const QString control = m_p.focusControl();
    QWidget* asked = control.isEmpty() ? nullptr : findChild<QWidget*>(control);
    if (asked && asked->isVisibleTo(this) && asked->isEnabled())
        asked->setFocus(Qt::ActiveWindowFocusReason);
    else if (isField(focusWidget()))
        focusWidget()->setFocus(Qt::ActiveWindowFocusReason);
    else
        focusFirstField();
}

void FormDialog::chooseDefaultButton()
{
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    QPushButton* chosen = nullptr;
    for (QPushButton* b : buttons)
        if (b->isDefault())
            chosen = b;
    // The form names none: its OK or save button, as Enter in a field finishes the dialog.
    for (QPushButton* b : buttons)
        if (!chosen
            && (b->objectName().compare(QLatin1String("cmdOK"), Qt::CaseInsensitive) == 0
                || b->objectName().compare(QLatin1String("CmdSave"), Qt::CaseInsensitive) == 0))
            chosen = b;
    if (!chosen)
        return;
    chosen->setDefault(true);
    m_defaultButton = chosen;
    // A button with the focus is the one that Enter presses, as Space does; a step button leaves Enter to the
    // default one.
    for (QPushButton* b : buttons)
        b->setAutoDefault(!m_enterless.contains(b));
}

bool FormDialog::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    auto* combo = qobject_cast<QComboBox*>(edit ? edit->parentWidget() : watched);
    if (event->type() != QEvent::KeyPress || (!edit && !combo))
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    if (combo) {
        // A combo's text stands selected once the focus comes in, which its completion would take for one to
        // accept: Enter goes to the default button instead, unless its list is open.
        if (combo->view()->isVisible())
            return false;
        for (QPushButton* b : findChildren<QPushButton*>())
            if (b->isDefault() && b->isVisible()) {
                if (b->isEnabled())
                    b->click();
                return true;
            }
        return false;
    }
    invoke(edit->objectName(), "_KeyPress");
    return true;
}

bool FormDialog::hasHandler(const QString& control, const char* handler) const
{
    const QByteArray method = control.toLatin1() + handler;
    const QMetaObject* meta = m_p.metaObject();
    return meta->indexOfMethod(method + "()") >= 0 || meta->indexOfMethod(method + "(int)") >= 0;
}

bool FormDialog::isField(const QWidget* w) const
{
    // Also before the dialog shows: the activation can come first.
    return w && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
        && !qobject_cast<const QPushButton*>(w) && !qobject_cast<const QToolButton*>(w)
        && !qobject_cast<const QTabBar*>(w) && !qobject_cast<const QTabWidget*>(w) && !w->focusProxy();
}

void FormDialog::focusFirstField()
{
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && isField(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

void FormDialog::showValue(const QString& control)
{
    m_showing = true;
    if (widgetField(this, control) != m_p.field(control) || qobject_cast<QTabWidget*>(findChild<QWidget*>(control)))
        setWidgetField(this, control, m_p.field(control));
    m_showing = false;
    // A slider keeps to its range: the presenter takes the value it stands at, so the box beside it agrees.
    auto* slider = qobject_cast<QSlider*>(findChild<QWidget*>(control));
    if (slider && m_p.field(control).toInt() != slider->value())
        m_p.setField(control, slider->value());
}

void FormDialog::growToWrappedTexts()
{
    // A form's design height can be less than its wrapped texts (the header's hint) need at its width; the layout
    // would then squeeze them against the top edge and cut their last line.
    if (!layout() || !layout()->hasHeightForWidth() || isMaximized())
        return;
    const int needed = layout()->totalHeightForWidth(width());
    if (needed <= height())
        return;
    // Taller than the screen has room for, it would hide its buttons below the edge; there it keeps what it has.
    const QScreen* display = screen();
    const int room = display ? display->availableGeometry().height() - (frameGeometry().height() - height()) : needed;
    resize(width(), std::max(height(), std::min(needed, room)));
}

void FormDialog::showState(const QString& control)
{
    QWidget* w = findChild<QWidget*>(control);
    if (!w)
        return;
    QWidget* focused = focusWidget();
    const bool hadFocus = focused && (focused == w || w->isAncestorOf(focused));
    w->setEnabled(m_p.isControlEnabled(control));
    // Qt would hand the focus of a box disabled under it to the next control, maybe a button such as "Standard"
    // that Return then presses: the default button takes it, the one that tries again after an unknown outcome.
    if (hadFocus && !w->isEnabled() && m_defaultButton && m_defaultButton->isVisibleTo(this)
        && m_defaultButton->isEnabled())
        m_defaultButton->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        showLocked(*e, m_p.isControlLocked(control));
    // Only what the presenter hides: tab pages and the like keep their own visibility.
    if (!m_p.isControlVisible(control))
        w->hide();
    else if (w->isHidden() && !qobject_cast<QTabWidget*>(w->parentWidget()))
        w->show();
}

void FormDialog::showLocked(QLineEdit& e, bool locked)
{
    // A box that takes no typing looks so, and Tab passes it by; the mouse may still select its text to copy.
    e.setReadOnly(locked);
    e.setFocusPolicy(locked ? Qt::ClickFocus : Qt::StrongFocus);
    QPalette palette = e.palette();
    palette.setBrush(
        QPalette::Base, locked ? palette.brush(QPalette::Window) : QApplication::palette(&e).brush(QPalette::Base));
    e.setPalette(palette);
}

void FormDialog::showItems(const QString& control)
{
    auto* b = findChild<QComboBox*>(control);
    if (!b)
        return;
    m_showing = true;
    const QString text = m_p.text(control);
    b->clear();
    b->addItems(m_p.items(control));
    if (b->isEditable())
        b->setEditText(text);
    else
        b->setCurrentIndex(b->findText(text));
    m_showing = false;
}

void FormDialog::take(const QString& control, const QVariant& value)
{
    if (!m_showing)
        m_p.setField(control, value);
}

bool FormDialog::invoke(const QString& control, const char* handler)
{
    const QByteArray method = control.toLatin1() + handler;
    const QMetaObject* meta = m_p.metaObject();
    if (meta->indexOfMethod(method + "()") >= 0)
        return QMetaObject::invokeMethod(&m_p, method.constData());
    if (meta->indexOfMethod(method + "(int)") >= 0)
        return QMetaObject::invokeMethod(&m_p, method.constData(), Q_ARG(int, 13));
    return false;
}

FormHolder::FormHolder(std::unique_ptr<DialogPresenter> presenter, QWidget* parent,
    const std::function<QDialog*(DialogPresenter&, QWidget*)>& makeWidget)
    : m_presenter(std::move(presenter)), m_widget(makeWidget(*m_presenter, parent))
{
}

FormHolder::~FormHolder()
{
    delete m_widget.data(); // unless its parent window took it along already
    m_presenter.reset();
}

} // namespace cafe::admin
