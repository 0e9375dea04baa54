/*
 * Builds three windows that leave their logic to a presenter, which reaches the controls by object
 * name through setField() and field(). The two dialogs take their controls from a form, activate
 * the presenter when shown and unload it in done(), and their OK closes them only if the presenter
 * agrees. The third window is put together in code, and its menu entries are passed to the
 * presenter by name.
 */
#include "admin/windows/CounterDialogs.h"
#include "admin/windows/KeyboardFocus.h"

#include "admin/core/StatusPanel.h"
#include "admin/windows/Pictures.h"
#include "admin/windows/SelectOnFocus.h"
#include "admin/windows/WidgetFields.h"
#include "ui_frmAppConfig.h"
#include "ui_frmCafeInformation.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace cafe::admin {

namespace {

// Hands the widget back with its own type, so it can be made and named in one expression.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QLineEdit* edit(const char* name, QWidget* parent)
{
    return named(new QLineEdit(parent), name);
}

} // namespace

// ---------------------------------------------------------------------------------------------------- settings

frmAppConfig::frmAppConfig(AppConfig::Services services, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmAppConfig>())
{
    // The form's controls must exist before anything below looks them up by name.
    m_ui->setupUi(this);
    setWindowTitle(AppConfig::caption());
    m_presenter = new AppConfig(*this, std::move(services), this);
    m_ui->layout->insertWidget(0, topicLabel(this, 760));
    // Index 1 puts the header under the topic label just inserted at 0 and above the form's own
    // content.
    m_ui->layout->insertLayout(1, infoHeader(this));
    // The sliders' ranges are the presenter's.
    for (const AppConfig::SliderSpec& spec : AppConfig::sliders()) {
        // The result is used unchecked: each name in sliders() must be that of a slider in the
        // form.
        auto* s = findChild<QSlider*>(QLatin1String(spec.slider));
        // Set before the connection, so a value moved by the new range is not reported to the
        // presenter.
        s->setRange(spec.minimum, spec.maximum);
        s->setTickInterval(spec.tick);
        connect(s, &QSlider::valueChanged, this,
            [this, name = s->objectName()](int value) { m_presenter->sliderChanged(name, value); });
    }
    // Its mouse release and Space arrive in eventFilter() below.
    m_ui->picAppBackColor->installEventFilter(this);
    // The colour box is reached by Tab as well, shows that it has the focus and opens the colours with Space.
    m_ui->picAppBackColor->setFocusPolicy(Qt::StrongFocus);
    m_ui->picAppBackColor->setStyleSheet(QStringLiteral("#picAppBackColor:focus { border: 3px solid palette(highlight); }"));

    selectTextOnFocus(*this);
    connect(m_ui->cmdBrowse, &QPushButton::clicked, m_presenter, &AppConfig::browseDataBase);
    connect(m_ui->cmdTestConnection, &QPushButton::clicked, m_presenter, &AppConfig::testConnection);
    connect(m_ui->cmdDeleteBalanceDeleteNext, &QPushButton::clicked, m_presenter, &AppConfig::deleteBalanceDeleteNext);
    connect(m_ui->cmdSet, &QPushButton::clicked, m_presenter, &AppConfig::openRegionalSettings);
    // When ok() returns false the dialog stays open with what was entered.
    connect(m_ui->cmdOK, &QPushButton::clicked, this, [this] {
        if (m_presenter->ok())
            accept();
    });
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_presenter, &AppConfig::hideRequested, this, &QWidget::hide);
    connect(m_presenter, &AppConfig::focusRequested, this, [this](const QString& control) {
        if (auto* box = findChild<QWidget*>(control))
            bringForward(*this, *box);
    });

    // Comes after the ranges and connections: a slider value set from here on is held to its range
    // and, if it changes, reported through sliderChanged().
    m_presenter->load();
    m_ui->TabStrip->setCurrentIndex(0);
    // Typing goes into the first field at once, not to the page tabs that come first in the form.
    m_ui->txtDataBaseName->setFocus();
    // The inserted rows count in the size hint, so this comes last. The width is at least 780 and
    // the height stays the hint's: 700 by 500 becomes 780 by 500.
    setFixedSize(sizeHint().expandedTo(QSize(780, 0)));
}

// Defaulted here, where the included form header makes the Ui class complete for its deletion.
frmAppConfig::~frmAppConfig() = default;

void frmAppConfig::setField(const QString& control, const QVariant& value)
{
    setWidgetField(this, control, value);
}

QVariant frmAppConfig::field(const QString& control) const
{
    return widgetField(this, control);
}

void frmAppConfig::showEvent(QShowEvent* event)
{
    // Runs at each show, so activate() may be called more than once in the dialog's life.
    QDialog::showEvent(event);
    m_presenter->activate();
}

// accept() and reject() both end here, so OK, Cancel and Escape all unload the presenter before
// the window ends.
void frmAppConfig::done(int result)
{
    m_presenter->unload();
    endKeepingWindow(*this, result);
}

bool frmAppConfig::eventFilter(QObject* watched, QEvent* event)
{
    // The release of any mouse button counts, and it goes no further to the control.
    if (watched == m_ui->picAppBackColor && event->type() == QEvent::MouseButtonRelease) {
        m_presenter->chooseBackColor();
        return true;
    }
    if (watched == m_ui->picAppBackColor && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Space with Shift or another modifier is left to the base class, as are the other keys.
        if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Space) {
            m_presenter->chooseBackColor();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------- cafe information

frmCafeInformation::frmCafeInformation(StatusPanel& status, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmCafeInformation>())
{
    m_ui->setupUi(this);
    setWindowTitle(CafeInformation::caption());
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    m_presenter = new CafeInformation(*this, status, prompter, this);
    m_ui->layout->insertWidget(0, topicLabel(this, 440));
    m_ui->layout->insertLayout(1, infoHeader(this));

    selectTextOnFocus(*this);
    // The tab widget counts pages from 0 and selectTab() from 1: index 0 is tab 1.
    connect(m_ui->TabStrip, &QTabWidget::currentChanged, this, [this](int index) { selectTab(index + 1); });
    connect(m_ui->cmdOK, &QPushButton::clicked, this, [this] {
        if (m_presenter->save())
            accept();
    });
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A label above its box is one font line tall, and the dots of a capital umlaut ("Öffnungszeit") rise above
    // the line's ascent: such a label gets the room, evenly above and below its centred line.
    for (QLabel* label : m_ui->TabStrip->findChildren<QLabel*>()) {
        // top() is negative above the baseline. With a top of -14, an ascent of 12 and a height of
        // 16 the overhang is 2 and the label gets at least 20.
        const QFontMetrics metrics(label->font());
        const int overhang = -metrics.boundingRect(label->text()).top() - metrics.ascent();
        if (overhang > 0)
            label->setMinimumHeight(metrics.height() + 2 * overhang);
    }
    // Taken after the labels got their minimum heights, so the fixed size has room for them.
    setFixedSize(sizeHint().expandedTo(QSize(460, 0)));
}

frmCafeInformation::~frmCafeInformation() = default;

void frmCafeInformation::setField(const QString& control, const QVariant& value)
{
    setWidgetField(this, control, value);
}

QVariant frmCafeInformation::field(const QString& control) const
{
    return widgetField(this, control);
}

// Shows the page, sets the Tab order for its fields and puts the focus in the first one. It is
// called with a number from 1, both for a page change and when the dialog is shown.
void frmCafeInformation::selectTab(int tab)
{
    const QStringList fields = CafeInformation::tabFields(tab);
    // A tab without fields changes neither page, Tab order nor focus.
    if (fields.isEmpty())
        return;
    // The inner call finds the index already right and goes no deeper. The chain is then set a
    // second time by the outer call, with the same result.
    if (m_ui->TabStrip->currentIndex() != tab - 1)
        m_ui->TabStrip->setCurrentIndex(tab - 1); // comes back here through currentChanged
    QList<QWidget*> chain;
    for (const QString& name : fields)
        chain.append(findChild<QLineEdit*>(name));
    chain.append(findChild<QPushButton*>(QStringLiteral("cmdOK")));
    chain.append(findChild<QPushButton*>(QStringLiteral("cmdCancel")));
    // Links neighbours: fields A and B give A to B, B to OK and OK to Cancel.
    for (int i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain.at(i), chain.at(i + 1));
    // The Tab reason makes a line edit select its text, as if the user had tabbed into it.
    chain.first()->setFocus(Qt::TabFocusReason);
}

void frmCafeInformation::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // No currentChanged comes for the page that is already current, so its Tab order and focus are
    // set here.
    selectTab(m_ui->TabStrip->currentIndex() + 1);
    m_presenter->activate();
}

void frmCafeInformation::done(int result)
{
    // As in the settings dialog, every accept or reject passes through here.
    m_presenter->unload();
    endKeepingWindow(*this, result);
}

// ---------------------------------------------------------------------------------------------- code builder

frmCodeBuilder::frmCodeBuilder(CodeBuilder::ColumnSource columns, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmCodeBuilder"));
    setWindowTitle(CodeBuilder::caption());
    // The presenter is a child of the window and is deleted with it.
    m_presenter = new CodeBuilder(*this, std::move(columns), this);

    const QFont courier(QStringLiteral("Courier New"), 10);
    auto* object = edit("txtObjectName", this);
    auto* id = edit("txtID", this);
    id->setText(QStringLiteral("ID"));
    auto* active = edit("txtActive", this);
    active->setText(QStringLiteral("Active"));
    auto* code = named(new QPlainTextEdit(this), "txtCode");
    code->setLineWrapMode(QPlainTextEdit::NoWrap);
    for (QWidget* w : std::initializer_list<QWidget*>{object, id, active, code})
        w->setFont(courier);

    auto* bar = new QMenuBar(this);
    const QHash<QString, QString> menuTitles{{QStringLiteral("mnuTools"), QStringLiteral("Query")},
        {QStringLiteral("mnuFunctions"), QStringLiteral("Functions")},
        {QStringLiteral("mnuUserInterface"), QStringLiteral("User Interface")}};
    QHash<QString, QMenu*> menus;
    for (const CodeBuilder::Entry& e : CodeBuilder::entries()) {
        const QString menuName = QLatin1String(e.menu);
        // A reference into the hash: a new name starts as null, and assigning below stores the
        // menu for later entries. The bar's order is thus that in which entries() first names each
        // menu.
        QMenu*& menu = menus[menuName];
        if (!menu) {
            menu = bar->addMenu(menuTitles.value(menuName));
            menu->setObjectName(menuName);
        }
        QAction* action = menu->addAction(QLatin1String(e.text));
        action->setObjectName(QLatin1String(e.control));
        // The name is copied into the lambda, as it is what run() gets to tell the entries apart.
        connect(action, &QAction::triggered, this, [this, name = action->objectName()] { m_presenter->run(name); });
    }

    auto* inputs = new QFormLayout;
    inputs->addRow(QStringLiteral("Object Name"), object);
    inputs->addRow(QStringLiteral("Row Identifier Name"), id);
    inputs->addRow(QStringLiteral("Active Flag Column"), active);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addLayout(inputs);
    // The stretch of 1 gives the code box the height left over when the window grows.
    layout->addWidget(code, 1);
    resize(640, 480);
}

void frmCodeBuilder::setField(const QString& control, const QVariant& value)
{
    setWidgetField(this, control, value);
}

QVariant frmCodeBuilder::field(const QString& control) const
{
    return widgetField(this, control);
}

} // namespace cafe::admin
