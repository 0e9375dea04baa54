#include "admin/windows/CounterDialogs.h"

#include "admin/core/StatusPanel.h"
#include "admin/windows/Pictures.h"
#include "admin/windows/WidgetFields.h"
#include "ui_frmCafeInformation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cafe::admin {

namespace {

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

QFont bigBold()
{
    QFont f;
    f.setPointSize(24);
    f.setBold(true);
    return f;
}

} // namespace

// ---------------------------------------------------------------------------------------------------- settings

frmAppConfig::frmAppConfig(AppConfig::Services services, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAppConfig"));
    setWindowTitle(AppConfig::caption());
    m_presenter = new AppConfig(*this, std::move(services), this);

    m_tabs = named(new QTabWidget(this), "TabStrip");

    // Tab 1
    auto* data = named(new QGroupBox(QStringLiteral("Datenbank und Server Konfiguration")), "frameData");
    auto* dataBase = edit("txtDataBaseName", data);
    auto* browse = named(new QPushButton(QStringLiteral("..."), data), "cmdBrowse");
    browse->setFixedWidth(32);
    auto* server = edit("txtServerName", data);
    server->setEnabled(false);
    auto* test = named(new QPushButton(QStringLiteral("&Verbindung Testen"), data), "cmdTestConnection");
    auto* balanceDelete = named(new QCheckBox(
        QStringLiteral("Account und User Löschvorgang an alle Cafes im Netzwerk weitergeben"), data), "chkBalanceDelete");
    auto* deleteMarked = named(new QPushButton(QStringLiteral("Markierte Accounts und Users löschen"), data),
        "cmdDeleteBalanceDeleteNext");
    {
        auto* g = new QGridLayout(data);
        g->addWidget(new QLabel(QStringLiteral("Datenbank"), data), 0, 0);
        g->addWidget(dataBase, 0, 1);
        g->addWidget(browse, 0, 2);
        g->addWidget(new QLabel(QStringLiteral("Lokaler Computername"), data), 1, 0);
        g->addWidget(server, 1, 1, 1, 2);
        g->addWidget(test, 2, 1, Qt::AlignLeft);
        g->addWidget(balanceDelete, 3, 0, 1, 3);
        g->addWidget(deleteMarked, 4, 1, Qt::AlignLeft);
        g->setRowStretch(5, 1);
    }

    auto slider = [this](const AppConfig::SliderSpec& spec, QWidget* parent) {
        auto* s = named(new QSlider(Qt::Horizontal, parent), spec.slider);
        s->setRange(spec.minimum, spec.maximum);
        s->setTickInterval(spec.tick);
        s->setTickPosition(QSlider::TicksBelow);
        s->setSingleStep(1);
        s->setPageStep(5);
        connect(s, &QSlider::valueChanged, this,
            [this, name = s->objectName()](int value) { m_presenter->sliderChanged(name, value); });
        return s;
    };
    const auto& specs = AppConfig::sliders();

    // Tab 2
    auto* orders = named(new QGroupBox(QStringLiteral("Bestellungen, Lager und Zahlungen")), "frameOrders");
    {
        auto* g = new QGridLayout(orders);
        g->addWidget(named(new QCheckBox(QStringLiteral("Warnton bei Bestellungseingang aktivieren"), orders),
                         "chkBeepOnNewOrder"), 0, 0, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("Eingang von Bestellungen kontrollieren  [sec] "), orders), 1, 0);
        g->addWidget(slider(specs.at(0), orders), 1, 1);
        g->addWidget(edit("txtOrderTimerInterval", orders), 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Warnung für Lagerbestand wenn Bestand unter:"), orders), 2, 0);
        g->addWidget(slider(specs.at(3), orders), 2, 1);
        g->addWidget(edit("txtLowStock", orders), 2, 2);
        g->addWidget(new QLabel(QStringLiteral("Anzahl der zuletzt gebuchten Zahlungen  (Anzeige)"), orders), 3, 0);
        g->addWidget(edit("txtLastPaymentsCount", orders), 3, 2);
        g->setColumnStretch(1, 1);
        g->setRowStretch(4, 1);
    }

    // Tab 3
    auto* appearance =
        named(new QGroupBox(QStringLiteral("Ansicht (Klicken Sie um Hintergrundfarbe zu definieren)")), "FrameAppearance");
    {
        m_colorBox = named(new QLabel(appearance), "picAppBackColor");
        m_colorBox->setProperty("colorBox", true);
        m_colorBox->setFixedSize(120, 48);
        m_colorBox->setCursor(Qt::PointingHandCursor);
        static_cast<QLabel*>(m_colorBox)->setFrameShape(QFrame::Box);
        m_colorBox->installEventFilter(this);
        auto* g = new QGridLayout(appearance);
        g->addWidget(new QLabel(QStringLiteral("Applikations-Hintergrundfarbe"), appearance), 0, 0);
        g->addWidget(m_colorBox, 0, 1, 1, 2, Qt::AlignLeft);
        g->addWidget(new QLabel(QStringLiteral("Anzeige der Cafeauslastung neu laden [sec.]"), appearance), 1, 0);
        g->addWidget(slider(specs.at(1), appearance), 1, 1);
        g->addWidget(edit("txtUpdateLoadInterval", appearance), 1, 2);
        g->setColumnStretch(1, 1);
        g->setRowStretch(2, 1);
    }

    // Tab 4
    auto* account = named(new QGroupBox(QStringLiteral("Accounts...")), "frameAccount");
    {
        auto* standard = named(new QGroupBox(QStringLiteral("Standard Accounts"), account), "FrameStandardAccounts");
        auto* password = edit("txtDefaultPassword", standard);
        password->setEchoMode(QLineEdit::Password);
        auto* s = new QGridLayout(standard);
        s->addWidget(new QLabel(QStringLiteral("Standard Passwort für neue Accounts"), standard), 0, 0);
        s->addWidget(password, 0, 1, 1, 2);
        s->addWidget(named(new QRadioButton(QStringLiteral("Vor- und Nachname als Username"), standard),
                         "optUserNameFirstLast"), 1, 0, 1, 3);
        s->addWidget(named(new QRadioButton(
                         QStringLiteral("Erster Buchstabe Vor- und  Nachname als Username"), standard),
                         "OptUserNameFirstFirstLast"), 2, 0, 1, 3);
        s->addWidget(new QLabel(QStringLiteral("Username Trennzeichen"), standard), 3, 0);
        s->addWidget(edit("txtSeparator", standard), 3, 1, 1, 2);
        s->addWidget(named(new QCheckBox(QStringLiteral("Für neue User immer ein neues Account erstellen"), standard),
                         "chkAlwaysNewAccount"), 4, 0, 1, 3);
        s->addWidget(new QLabel(QStringLiteral("Mindest Zeitintervall für Flat Rate Accounts "), standard), 5, 0);
        s->addWidget(slider(specs.at(2), standard), 5, 1);
        s->addWidget(edit("txtMinTimeAmountForFlatRate", standard), 5, 2);
        s->setColumnStretch(1, 1);

        auto* tourist = named(new QGroupBox(QStringLiteral("Touristaccounts"), account), "frameTouristAndGuestAccounts");
        auto* t = new QGridLayout(tourist);
        int row = 0;
        auto line = [&](const QString& label, const char* name) {
            t->addWidget(new QLabel(label, tourist), row, 0);
            t->addWidget(edit(name, tourist), row++, 1);
        };
        line(QStringLiteral("Touristaccount ID"), "txtTouristAccountSeed");
        line(QStringLiteral("Zufalls Account ID"), "txtRandomAccountSeed");
        line(QStringLiteral("Ablauf nach Erstellung (Tage)"), "txtTouristExpiryDays");
        line(QStringLiteral("Länge der Zufallspasswörter"), "txtRandomPasswordLength");
        line(QStringLiteral("Info für Touristaccount (Überschrift)"), "txtInfoForTouristAccountHeader");
        line(QStringLiteral("Info für Touristaccount (Fusszeile)"), "txtInfoForTouristAccountFooter");
        t->addWidget(named(new QCheckBox(
                         QStringLiteral("8 Zeichen Zufalls - Username für Touristaccount aktivieren"), tourist),
                         "chkUse8CharDataForTouristAccount"), row++, 0, 1, 2);
        t->addWidget(named(new QCheckBox(QStringLiteral("Touristaccounts immer mit Flat Rate generieren"), tourist),
                         "chkTouristAccountFlat"), row++, 0, 1, 2);
        auto* printers = named(new QComboBox(tourist), "CboPrinters");
        printers->setEditable(true);
        t->addWidget(new QLabel(QStringLiteral("Standarddrucker für Accountinfo"), tourist), row, 0);
        t->addWidget(printers, row++, 1);
        t->addWidget(named(new QCheckBox(
                         QStringLiteral("Username und Passwort für Touristaccounts immer in Kleinbuchstaben"), tourist),
                         "chkTouristLowercase"), row++, 0, 1, 2);

        auto* both = new QHBoxLayout(account);
        both->addWidget(standard, 1, Qt::AlignTop);
        both->addWidget(tourist, 1, Qt::AlignTop);
    }

    // Tab 5
    auto* currency = named(new QGroupBox(QStringLiteral("Währungseinstellungen")), "FrameCurrency");
    {
        auto* symbol = edit("txtCurrencySymbol", currency);
        auto* example = edit("txtCurrencyExample", currency);
        for (QLineEdit* e : {symbol, example}) {
            e->setFont(bigBold());
            e->setReadOnly(true);
        }
        auto* g = new QGridLayout(currency);
        g->addWidget(new QLabel(QStringLiteral("Währungssymbol (Ländereinstellungen)"), currency), 0, 0);
        g->addWidget(symbol, 1, 0);
        g->addWidget(new QLabel(QStringLiteral("Beispiel (Zeigt Nachkommazahl)"), currency), 0, 1);
        g->addWidget(example, 1, 1);
        g->addWidget(named(new QPushButton(QStringLiteral("Konfigurieren..."), currency), "cmdSet"), 2, 1,
            Qt::AlignRight);
        g->setRowStretch(3, 1);
    }

    m_tabs->addTab(data, QStringLiteral("Datenbank"));
    m_tabs->addTab(orders, QStringLiteral("Bestellungen, Lager und Zahlungen"));
    m_tabs->addTab(appearance, QStringLiteral("Ansicht"));
    m_tabs->addTab(account, QStringLiteral("Accounts"));
    m_tabs->addTab(currency, QStringLiteral("Währung"));

    auto* ok = named(new QPushButton(QStringLiteral("&OK"), this), "cmdOK");
    ok->setDefault(true);
    auto* cancel = named(new QPushButton(QStringLiteral("&Abbrechen"), this), "cmdCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(topicLabel(this, 760));
    layout->addLayout(infoHeader(this));
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    selectTextOnFocus(this);
    connect(browse, &QPushButton::clicked, m_presenter, &AppConfig::browseDataBase);
    connect(test, &QPushButton::clicked, m_presenter, &AppConfig::testConnection);
    connect(deleteMarked, &QPushButton::clicked, m_presenter, &AppConfig::deleteBalanceDeleteNext);
    connect(findChild<QPushButton*>(QStringLiteral("cmdSet")), &QPushButton::clicked, m_presenter,
        &AppConfig::openRegionalSettings);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (m_presenter->ok())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_presenter, &AppConfig::hideRequested, this, &QWidget::hide);

    m_presenter->load();
    m_tabs->setCurrentIndex(0);
    setFixedSize(sizeHint().expandedTo(QSize(780, 0)));
}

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
    QDialog::showEvent(event);
    m_presenter->activate();
}

void frmAppConfig::done(int result)
{
    m_presenter->unload();
    QDialog::done(result);
}

bool frmAppConfig::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_colorBox && event->type() == QEvent::MouseButtonRelease) {
        m_presenter->chooseBackColor();
        return true;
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

    selectTextOnFocus(this);
    connect(m_ui->TabStrip, &QTabWidget::currentChanged, this, [this](int index) { selectTab(index + 1); });
    connect(m_ui->cmdOK, &QPushButton::clicked, this, [this] {
        if (m_presenter->save())
            accept();
    });
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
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

void frmCafeInformation::selectTab(int tab)
{
    const QStringList fields = CafeInformation::tabFields(tab);
    if (fields.isEmpty())
        return;
    if (m_ui->TabStrip->currentIndex() != tab - 1)
        m_ui->TabStrip->setCurrentIndex(tab - 1); // comes back here through currentChanged
    QList<QWidget*> chain;
    for (const QString& name : fields)
        chain.append(findChild<QLineEdit*>(name));
    chain.append(findChild<QPushButton*>(QStringLiteral("cmdOK")));
    chain.append(findChild<QPushButton*>(QStringLiteral("cmdCancel")));
    for (int i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain.at(i), chain.at(i + 1));
    chain.first()->setFocus(Qt::TabFocusReason);
}

void frmCafeInformation::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    selectTab(m_ui->TabStrip->currentIndex() + 1);
    m_presenter->activate();
}

void frmCafeInformation::done(int result)
{
    m_presenter->unload();
    QDialog::done(result);
}

// ---------------------------------------------------------------------------------------------- code builder

frmCodeBuilder::frmCodeBuilder(CodeBuilder::ColumnSource columns, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmCodeBuilder"));
    setWindowTitle(CodeBuilder::caption());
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
        QMenu*& menu = menus[menuName];
        if (!menu) {
            menu = bar->addMenu(menuTitles.value(menuName));
            menu->setObjectName(menuName);
        }
        QAction* action = menu->addAction(QLatin1String(e.text));
        action->setObjectName(QLatin1String(e.control));
        connect(action, &QAction::triggered, this, [this, name = action->objectName()] { m_presenter->run(name); });
    }

    auto* inputs = new QFormLayout;
    inputs->addRow(QStringLiteral("Object Name"), object);
    inputs->addRow(QStringLiteral("Row Identifier Name"), id);
    inputs->addRow(QStringLiteral("Active Flag Column"), active);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addLayout(inputs);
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
