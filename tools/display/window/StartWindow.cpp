/*
 * Fills a fixed-size form with the stored settings, lets the user edit them, and on OK saves them
 * and opens a DisplayWindow in the form's place. StartValues carries the data: setValues() spreads
 * one over the widgets, values() gathers it again, and StartPresenter loads and saves it. What the
 * widgets cannot give back exactly is kept beside them: the font in m_font and the colour number
 * in each colour box's storedColor property. The form is only hidden while the display is up and
 * returns on the display's closed signal.
 */
#include "tools/display/window/StartWindow.h"

#include "tools/display/DisplaySettings.h"
#include "tools/display/window/DisplayWindow.h"
#include "ui_StartWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

namespace cafe::display {

StartWindow::StartWindow(Prompter& prompter, Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::StartWindow>()), m_presenter(prompter, this), m_clock(clock)
{
    m_ui->setupUi(this);
    // A QFrame has no clicked signal, so presses on the colour boxes are picked up in
    // eventFilter().
    for (QFrame* box : colorBoxes())
        box->installEventFilter(this);

    connect(m_ui->cmdBrowse, &QPushButton::clicked, this, [this] {
        if (auto path = m_presenter.browse(m_ui->txtDataBase->text()))
            m_ui->txtDataBase->setText(*path);
    });
    connect(m_ui->cmdTestConnection, &QPushButton::clicked, this,
        [this] { m_presenter.testConnection(m_ui->txtDataBase->text()); });
    connect(m_ui->cmdChooseFont, &QPushButton::clicked, this, [this] {
        // The new font takes the round trip through values() and setValues(), which changes m_font
        // and the sample label together and keeps edits that are not saved yet.
        if (auto font = m_presenter.chooseFont(m_font)) {
            StartValues v = values();
            v.font = *font;
            setValues(v);
        }
    });
    connect(m_ui->cmdOk, &QPushButton::clicked, this, &StartWindow::ok);
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &QWidget::close);

    setValues(StartPresenter::load());
    // A twip is 1/1440 inch, so at 96 dpi 15 of them make a pixel: 9270 / 15 = 618 and 5985 / 15 =
    // 399.
    setFixedSize(618, 399); // 9270 x 5985 twips
}

// Defined here because the unique_ptr needs the complete Ui::StartWindow to delete it, and the
// header only declares that class.
StartWindow::~StartWindow() = default;

std::array<QFrame*, 3> StartWindow::colorBoxes() const
{
    return {m_ui->picBackColor, m_ui->picForeColorAdditionalText, m_ui->picForeColorTimeDisplay};
}

void StartWindow::showColor(QFrame* box, qint32 color)
{
    // values() reads the number back from this property, not from the painted colour, so a colour
    // that was not touched is saved as it was loaded.
    box->setProperty("storedColor", color);
    QPalette p = box->palette();
    p.setColor(QPalette::Window, colorOf(color, QPalette()));
    box->setPalette(p);
}

StartValues StartWindow::values() const
{
    StartValues v;
    v.database = m_ui->txtDataBase->text();
    v.header = m_ui->txtDisplay->text();
    v.footer = m_ui->txtAdditionalText->text();
    v.headerSize = m_ui->txtAdditionalTextSize->text();
    v.footerSize = m_ui->txtFootNoteTextSize->text();
    v.displaySize = m_ui->txtDisplayTextSize->text();
    v.foreTime = m_ui->txtForeGroundTime->text();
    v.backTime = m_ui->txtBackGroundTime->text();
    v.moneyBase = m_ui->txtCalculationBase->text();
    v.backColor = m_ui->picBackColor->property("storedColor").toInt();
    v.headerColor = m_ui->picForeColorAdditionalText->property("storedColor").toInt();
    v.priceColor = m_ui->picForeColorTimeDisplay->property("storedColor").toInt();
    v.standardMode = m_ui->optModeStandard->isChecked();
    v.fullScreen = m_ui->chkFullScreen->isChecked();
    v.font = m_font;
    return v;
}

void StartWindow::setValues(const StartValues& v)
{
    // The box is narrower than most paths in the window's fixed size: it shows the path's end, the database's own
    // name, and its tip the whole path.
    m_ui->txtDataBase->setText(v.database);
    m_ui->txtDataBase->setCursorPosition(int(v.database.size()));
    m_ui->txtDataBase->setToolTip(v.database);
    m_ui->txtDisplay->setText(v.header);
    m_ui->txtAdditionalText->setText(v.footer);
    m_ui->txtAdditionalTextSize->setText(v.headerSize);
    m_ui->txtFootNoteTextSize->setText(v.footerSize);
    m_ui->txtDisplayTextSize->setText(v.displaySize);
    m_ui->txtForeGroundTime->setText(v.foreTime);
    m_ui->txtBackGroundTime->setText(v.backTime);
    m_ui->txtCalculationBase->setText(v.moneyBase);
    showColor(m_ui->picBackColor, v.backColor);
    showColor(m_ui->picForeColorAdditionalText, v.headerColor);
    showColor(m_ui->picForeColorTimeDisplay, v.priceColor);
    m_ui->optModeStandard->setChecked(v.standardMode);
    // Qt does not let the checked button of an exclusive group be unchecked directly, so time mode
    // is switched on explicitly when standardMode is false.
    m_ui->optTimeMode->setChecked(!v.standardMode);
    m_ui->chkFullScreen->setChecked(v.fullScreen);
    m_font = v.font;
    QFont font(v.font.family);
    // The sample shows family and style at a fixed size; the sizes for the display come from the
    // three text fields.
    font.setPointSizeF(9.75);
    font.setBold(v.font.bold);
    font.setItalic(v.font.italic);
    font.setStrikeOut(v.font.strikeOut);
    font.setUnderline(v.font.underline);
    m_ui->lblFontTest->setFont(font);
}

void StartWindow::ok()
{
    // Saved before the DisplayWindow is built, as its constructor already runs its presenter's
    // load().
    StartPresenter::save(values());
    // Without any screen the display is laid out for 1024 x 768 at 96 dpi.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // It has no parent and deletes itself on closing; m_display then turns null by itself.
    auto* display = new DisplayWindow(m_clock, m_font, dpi);
    m_display = display;
    // Replaces the design size that the constructor has set.
    display->setGeometry(StartPresenter::displayGeometry(m_ui->chkFullScreen->isChecked(), area, dpi));
    connect(display, &DisplayWindow::closed, this, &QWidget::show);
    QCoreApplication::processEvents();
    // Shown before this window hides, so the program is not without a visible window in between.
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
        for (QFrame* box : colorBoxes()) {
            if (watched == box) {
                // The dialog starts from the colour the box shows now. If none is chosen the box
                // stays as it is, but the press is consumed either way.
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
    // Null before the first OK and again once the display has been deleted.
    return m_display.data();
}

} // namespace cafe::display
