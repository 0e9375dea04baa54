#include "tools/display/window/StartWindow.h"

#include "tools/display/DisplaySettings.h"
#include "tools/display/window/DisplayWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace cafe::display {

namespace {

QLineEdit* field(const char* name, int width = 0)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    if (width)
        edit->setFixedWidth(width);
    return edit;
}

QFrame* colorBox(const char* name)
{
    auto* box = new QFrame;
    box->setObjectName(QString::fromLatin1(name));
    box->setFrameShape(QFrame::Box);
    box->setAutoFillBackground(true);
    box->setFixedSize(48, 32);
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

} // namespace

StartWindow::StartWindow(Prompter& prompter, Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_presenter(prompter, this), m_clock(clock)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Kolm Display Startoptionen"));

    // "Datenbank"
    m_database = field("txtDataBase");
    auto* browse = new QPushButton(QStringLiteral("..."));
    browse->setObjectName(QStringLiteral("cmdBrowse"));
    browse->setFixedWidth(28);
    auto* test = new QPushButton(QStringLiteral("&Verbindung Testen"));
    test->setObjectName(QStringLiteral("cmdTestConnection"));
    auto* dbFrame = new QGroupBox(QStringLiteral("Datenbank"));
    auto* dbGrid = new QGridLayout(dbFrame);
    dbGrid->addWidget(m_database, 0, 0);
    dbGrid->addWidget(browse, 0, 1);
    dbGrid->addWidget(test, 1, 0, 1, 2, Qt::AlignRight);

    // "Text"
    m_header = field("txtDisplay");
    m_footer = field("txtAdditionalText");
    m_headerSize = field("txtAdditionalTextSize", 50);
    m_footerSize = field("txtFootNoteTextSize", 50);
    m_displaySize = field("txtDisplayTextSize", 50);
    auto* chooseFont = new QPushButton(QStringLiteral("Auswählen"));
    chooseFont->setObjectName(QStringLiteral("cmdChooseFont"));
    m_fontTest = new QLabel(QStringLiteral("Zorvane"));
    m_fontTest->setObjectName(QStringLiteral("lblFontTest"));
    m_fontTest->setAlignment(Qt::AlignCenter);
    auto* fontFrame = new QGroupBox(QStringLiteral("Font"));
    auto* fontRow = new QHBoxLayout(fontFrame);
    fontRow->addWidget(chooseFont);
    fontRow->addWidget(m_fontTest, 1);
    auto* textFrame = new QGroupBox(QStringLiteral("Text"));
    auto* textGrid = new QGridLayout(textFrame);
    textGrid->addWidget(new QLabel(QStringLiteral("Kopfzeile")), 0, 0);
    textGrid->addWidget(m_header, 0, 1, 1, 2);
    textGrid->addWidget(new QLabel(QStringLiteral("Fusszeile")), 1, 0);
    textGrid->addWidget(m_footer, 1, 1, 1, 2);
    textGrid->addWidget(new QLabel(QStringLiteral("Textgrösse Kopfzeile")), 2, 0, 1, 2);
    textGrid->addWidget(m_headerSize, 2, 2, Qt::AlignLeft);
    textGrid->addWidget(new QLabel(QStringLiteral("Textgrösse Fusszeile")), 3, 0, 1, 2);
    textGrid->addWidget(m_footerSize, 3, 2, Qt::AlignLeft);
    textGrid->addWidget(new QLabel(QStringLiteral("Textgrösse Zeitanzeige")), 4, 0, 1, 2);
    textGrid->addWidget(m_displaySize, 4, 2, Qt::AlignLeft);
    textGrid->addWidget(fontFrame, 5, 0, 1, 3);

    // "Farben "
    m_backColor = colorBox("picBackColor");
    m_headerColor = colorBox("picForeColorAdditionalText");
    m_priceColor = colorBox("picForeColorTimeDisplay");
    auto* colorFrame = new QGroupBox(QStringLiteral("Farben "));
    auto* colorGrid = new QGridLayout(colorFrame);
    colorGrid->addWidget(new QLabel(QStringLiteral("Hintergrund")), 0, 0, Qt::AlignHCenter);
    colorGrid->addWidget(new QLabel(QStringLiteral("Zusatztext")), 0, 1, Qt::AlignHCenter);
    colorGrid->addWidget(new QLabel(QStringLiteral("Zeitanzeige")), 0, 2, Qt::AlignHCenter);
    colorGrid->addWidget(m_backColor, 1, 0, Qt::AlignHCenter);
    colorGrid->addWidget(m_headerColor, 1, 1, Qt::AlignHCenter);
    colorGrid->addWidget(m_priceColor, 1, 2, Qt::AlignHCenter);
    for (QFrame* box : {m_backColor, m_headerColor, m_priceColor})
        box->installEventFilter(this);

    // "Anzeige"
    m_foreTime = field("txtForeGroundTime", 50);
    m_backTime = field("txtBackGroundTime", 50);
    auto* showFrame = new QGroupBox(QStringLiteral("Anzeige"));
    auto* showGrid = new QGridLayout(showFrame);
    showGrid->addWidget(new QLabel(QStringLiteral("Sekunden im Vordergrund")), 0, 0);
    showGrid->addWidget(m_foreTime, 0, 1);
    showGrid->addWidget(new QLabel(QStringLiteral("Sekunden im Hintergrund")), 1, 0);
    showGrid->addWidget(m_backTime, 1, 1);

    // "Modus"
    m_standard = new QRadioButton(QStringLiteral("Standardanzeige   [ €/h]"));
    m_standard->setObjectName(QStringLiteral("optModeStandard"));
    m_timeMode = new QRadioButton(QStringLiteral("Zeitanzeige für Geldbetrag [x € = y Minuten]"));
    m_timeMode->setObjectName(QStringLiteral("optTimeMode"));
    m_moneyBase = field("txtCalculationBase", 60);
    auto* modeFrame = new QGroupBox(QStringLiteral("Modus"));
    auto* modeGrid = new QGridLayout(modeFrame);
    modeGrid->addWidget(m_standard, 0, 0, 1, 2);
    modeGrid->addWidget(m_timeMode, 1, 0, 1, 2);
    modeGrid->addWidget(new QLabel(QStringLiteral("Berechnungsbasis:")), 2, 0);
    modeGrid->addWidget(m_moneyBase, 2, 1, Qt::AlignLeft);

    m_fullScreen = new QCheckBox(QStringLiteral("Vollbildmodus"));
    m_fullScreen->setObjectName(QStringLiteral("chkFullScreen"));
    auto* okButton = new QPushButton(QStringLiteral("&OK"));
    okButton->setObjectName(QStringLiteral("cmdOk"));
    auto* cancel = new QPushButton(QStringLiteral("&Schliessen"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* grid = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(dbFrame);
    left->addWidget(textFrame, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(colorFrame);
    right->addWidget(showFrame);
    right->addWidget(modeFrame, 1);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_fullScreen);
    bottom->addStretch();
    bottom->addWidget(okButton);
    bottom->addWidget(cancel);
    grid->addLayout(bottom, 1, 0, 1, 2);

    connect(browse, &QPushButton::clicked, this, [this] {
        if (auto path = m_presenter.browse(m_database->text()))
            m_database->setText(*path);
    });
    connect(test, &QPushButton::clicked, this, [this] { m_presenter.testConnection(m_database->text()); });
    connect(chooseFont, &QPushButton::clicked, this, [this] {
        if (auto font = m_presenter.chooseFont(m_font)) {
            StartValues v = values();
            v.font = *font;
            setValues(v);
        }
    });
    connect(okButton, &QPushButton::clicked, this, &StartWindow::ok);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);

    setValues(StartPresenter::load());
    setFixedSize(618, 399); // 9270 x 5985 twips
}

void StartWindow::showColor(QFrame* box, qint32 color)
{
    box->setProperty("storedColor", color);
    QPalette p = box->palette();
    p.setColor(QPalette::Window, colorOf(color, QPalette()));
    box->setPalette(p);
}

StartValues StartWindow::values() const
{
    StartValues v;
    v.database = m_database->text();
    v.header = m_header->text();
    v.footer = m_footer->text();
    v.headerSize = m_headerSize->text();
    v.footerSize = m_footerSize->text();
    v.displaySize = m_displaySize->text();
    v.foreTime = m_foreTime->text();
    v.backTime = m_backTime->text();
    v.moneyBase = m_moneyBase->text();
    v.backColor = m_backColor->property("storedColor").toInt();
    v.headerColor = m_headerColor->property("storedColor").toInt();
    v.priceColor = m_priceColor->property("storedColor").toInt();
    v.standardMode = m_standard->isChecked();
    v.fullScreen = m_fullScreen->isChecked();
    v.font = m_font;
    return v;
}

void StartWindow::setValues(const StartValues& v)
{
    m_database->setText(v.database);
    m_header->setText(v.header);
    m_footer->setText(v.footer);
    m_headerSize->setText(v.headerSize);
    m_footerSize->setText(v.footerSize);
    m_displaySize->setText(v.displaySize);
    m_foreTime->setText(v.foreTime);
    m_backTime->setText(v.backTime);
    m_moneyBase->setText(v.moneyBase);
    showColor(m_backColor, v.backColor);
    showColor(m_headerColor, v.headerColor);
    showColor(m_priceColor, v.priceColor);
    m_standard->setChecked(v.standardMode);
    m_timeMode->setChecked(!v.standardMode);
    m_fullScreen->setChecked(v.fullScreen);
    m_font = v.font;
    QFont font(v.font.family);
    font.setPointSizeF(9.75);
    font.setBold(v.font.bold);
    font.setItalic(v.font.italic);
    font.setStrikeOut(v.font.strikeOut);
    font.setUnderline(v.font.underline);
    m_fontTest->setFont(font);
}

void StartWindow::ok()
{
    StartPresenter::save(values());
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    auto* display = new DisplayWindow(m_clock, m_font, dpi);
    m_display = display;
    display->setGeometry(StartPresenter::displayGeometry(m_fullScreen->isChecked(), area, dpi));
    connect(display, &DisplayWindow::closed, this, &QWidget::show);
    QCoreApplication::processEvents();
    display->show();
    hide();
}

void StartWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool StartWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (QFrame* box : {m_backColor, m_headerColor, m_priceColor}) {
            if (watched == box) {
                const QColor shown = box->palette().color(QPalette::Window);
                if (auto color = m_presenter.chooseColor(shown))
                    showColor(box, *color);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace cafe::display

namespace cafe::display {

DisplayWindow* StartWindow::display() const
{
    return m_display.data();
}

} // namespace cafe::display
