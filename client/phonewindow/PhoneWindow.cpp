/*
 * Builds the dial window and joins it to its PhoneController. Clicks, pad keys and typed text go
 * to the controller, which answers through the PhoneView setters and is given the window's own
 * EffectSoundPlayer for the ring. Closing has two stages kept apart by m_unloading: the first
 * close request is ignored and becomes unload(), which tells the controller, while closeWindow()
 * hides the window and schedules its deletion.
 */
#include "client/phonewindow/PhoneWindow.h"

#include "client/phone/ClientPhone.h"
#include "client/windows/WindowKeys.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSoundEffect>
#include <QUrl>
#include <QVBoxLayout>

namespace cafe::client {

// Defined here because the header only forward-declares QSoundEffect, and the unique_ptr needs the
// whole type to delete it.
EffectSoundPlayer::EffectSoundPlayer() = default;
EffectSoundPlayer::~EffectSoundPlayer() = default;

// Acts on four exact words and ignores others. The file name is read at "Open", so setFileName()
// must come before it and a later change waits for the next "Open". "Play" and "Stop" do nothing
// while no effect is open.
void EffectSoundPlayer::command(const QString& command)
{
    // No exception may leave for the event loop; a missing sound device plays nothing.
    try {
        if (command == QLatin1String("Open")) {
            if (!m_effect)
                m_effect = std::make_unique<QSoundEffect>();
            m_effect->setSource(QUrl::fromLocalFile(m_file));
        } else if (command == QLatin1String("Play")) {
            if (m_effect)
                m_effect->play();
        } else if (command == QLatin1String("Stop")) {
            if (m_effect)
                m_effect->stop();
        } else if (command == QLatin1String("Close")) {
            m_effect.reset();
        }
    } catch (...) {
    }
}

QString PhoneWindow::ringFile()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("WAV/ringing.wav"));
}

namespace {
// Without focus of its own, a pad button leaves the cursor in the number box, so typing and
// clicking can be mixed.
QPushButton* padButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setMinimumSize(48, 36);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

PhoneWindow::PhoneWindow(ClientPhone& phone, LineProvider& lines, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPhone"));
    // An accepted close deletes the window, so it must be created with new and not be owned by a
    // smart pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    m_number = new QLineEdit(frame);
    m_number->setObjectName(QStringLiteral("txtPhoneNumber"));
    m_number->installEventFilter(this);
    QFont big = m_number->font();
    big.setPointSize(big.pointSize() + 4);
    m_number->setFont(big);
    grid->addWidget(m_number, 0, 0, 1, 3);
    const QStringList keys{"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"};
    for (int i = 0; i < keys.size(); ++i) {
        const QString key = keys.at(i);
        const QString name = key == QLatin1String("*") ? QStringLiteral("cmdStar")
            : key == QLatin1String("#")                 ? QStringLiteral("cmdDiamond")
                                                        : QStringLiteral("cmd") + key;
        auto* b = padButton(frame, name, key);
        // Row 0 belongs to the number box. Key "0" has index 10 and lands in row 1 + 10 / 3 = 4,
        // column 1, between the star and the diamond.
        grid->addWidget(b, 1 + i / 3, i % 3);
        // The controller takes the key first and the box then copies its number. setText() does
        // not emit textEdited, so the copy is not sent back.
        connect(b, &QPushButton::clicked, this, [this, key] {
            m_controller->pressKey(key);
            m_number->setText(m_controller->number());
        });
    }
    layout->addWidget(frame);

    auto* buttons = new QHBoxLayout;
    m_dial = new QPushButton(QStringLiteral("Start Call"), this);
    m_dial->setObjectName(QStringLiteral("cmdDial"));
    // Coloured only while it can be pressed: a disabled button drawn so looked as if it could.
    m_dial->setStyleSheet(QStringLiteral("QPushButton:enabled { color: rgb(0,128,0); font-weight: bold }"));
    m_hangUp = new QPushButton(QStringLiteral("End Call"), this);
    m_hangUp->setObjectName(QStringLiteral("cmdHangUP"));
    m_hangUp->setStyleSheet(QStringLiteral("QPushButton:enabled { color: rgb(192,0,0); font-weight: bold }"));
    m_hangUp->setEnabled(false);
    auto* info = new QPushButton(QStringLiteral("Price Info"), this);
    info->setObjectName(QStringLiteral("cmdInfo"));
    buttons->addWidget(m_dial);
    buttons->addWidget(m_hangUp);
    buttons->addWidget(info);
    layout->addLayout(buttons);

    auto* picInfo = new QWidget(this);
    picInfo->setObjectName(QStringLiteral("PicInfo"));
    auto* infoLayout = new QVBoxLayout(picInfo);
    m_info = new QLabel(QStringLiteral("Ready"), picInfo);
    m_info->setObjectName(QStringLiteral("lblInfo"));
    QFont bold = m_info->font();
    bold.setBold(true);
    m_info->setFont(bold);
    m_time = new QLabel(picInfo);
    m_time->setObjectName(QStringLiteral("lblCalltime"));
    m_cost = new QLabel(picInfo);
    m_cost->setObjectName(QStringLiteral("lblCallCost"));
    infoLayout->addWidget(m_info);
    infoLayout->addWidget(m_time);
    infoLayout->addWidget(m_cost);
    layout->addWidget(picInfo);

    // Created after the labels and buttons, because the controller gets this window as its view
    // and may write to them. It is declared after m_sound, so it is destroyed first and its sound
    // player outlives it.
    m_controller = std::make_unique<PhoneController>(phone, lines, m_sound, *this, ringFile());
    connect(m_number, &QLineEdit::textEdited, this, [this](const QString& t) { m_controller->setNumber(t); });
    // Text set by the program emits no textEdited, so the box is read once more before dialling.
    auto sync = [this] { m_controller->setNumber(m_number->text()); };
    connect(m_dial, &QPushButton::clicked, this, [this, sync] {
        sync();
        m_controller->cmdDial_Click();
    });
    connect(m_hangUp, &QPushButton::clicked, this, [this] { m_controller->cmdHangUP_Click(); });
    connect(info, &QPushButton::clicked, this, [this] { m_controller->cmdInfo_Click(); });
    // Closed by Esc as by its title bar: the call is hung up first.
    escapeCloses(this);
    returnPressesFocusedButton(this);
}

PhoneWindow::~PhoneWindow() = default;

bool PhoneWindow::load() { return m_controller->Form_Load(); }

void PhoneWindow::unload()
{
    if (m_unloading)
        return;
    // Set before the controller is told, so that a second unload() during that call returns at
    // once.
    m_unloading = true;
    m_controller->Form_QueryUnload();
}

// Without a colour the last one stays: a text set after a red one is red too. repaint() draws at
// once, even if the caller keeps the event loop waiting.
void PhoneWindow::setStatus(const QString& text, std::optional<QColor> colour)
{
    m_info->setText(text);
    if (colour) {
        QPalette p = m_info->palette();
        p.setColor(QPalette::WindowText, *colour);
        m_info->setPalette(p);
    }
    m_info->repaint();
}

void PhoneWindow::setDialEnabled(bool enabled) { m_dial->setEnabled(enabled); }
void PhoneWindow::setHangUpEnabled(bool enabled) { m_hangUp->setEnabled(enabled); }
void PhoneWindow::setCallTime(const QString& text) { m_time->setText(text); }
void PhoneWindow::setCallCost(const QString& text) { m_cost->setText(text); }

void PhoneWindow::focusNumber()
{
    if (isVisible())
        m_number->setFocus();
}

// Can be called from inside the controller, which this window owns; deleteLater() lets that call
// return before both are destroyed. The flag makes a later unload() do nothing.
void PhoneWindow::closeWindow()
{
    m_unloading = true;
    hide();
    deleteLater();
}

// Runs at each show, and leaves the number selected so that typing replaces it.
void PhoneWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_controller->Form_Activate();
    m_number->selectAll();
}

// The first request only starts unload(), which does not hide anything itself. Once m_unloading is
// set, the event goes through to QWidget.
void PhoneWindow::closeEvent(QCloseEvent* event)
{
    if (!m_unloading) {
        event->ignore();
        unload();
        return;
    }
    QWidget::closeEvent(event);
}

bool PhoneWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_number) {
        if (event->type() == QEvent::FocusIn)
            m_number->selectAll();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // click() does nothing on a disabled button, so Enter cannot dial while dialling
                // is switched off. The key is consumed either way.
                m_dial->click();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace cafe::client
