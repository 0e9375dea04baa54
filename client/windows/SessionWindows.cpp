/*
 * Builds the four windows of a running session: the user window, the password change, the order
 * and the telephone price list. Constructors create the widgets and connect them; decisions about
 * logout, password and order lie with the presenters, whose signals refill or close the window.
 * Object names tie the parts together, since captions and some widgets are looked up by them. The
 * password and order windows delete themselves on closing, whereas the user window refuses to
 * close during normal running and the price list is only hidden by its button.
 */
#include "client/windows/SessionWindows.h"

#include "client/windows/Artwork.h"
#include "client/windows/ClientTexts.h"
#include "client/windows/Guarded.h"
#include "client/windows/PrefixListModel.h"
#include "common/Regional.h"
#include "ui_OrderWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace cafe::client {

namespace {

// The name is more than a label for debugging: the render methods pass the same strings to
// renderCaptions, so a name changed here must be changed there too.
QLabel* label(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Return presses a focused button also outside a dialog, as Space does.
    b->setAutoDefault(true);
    return b;
}

// As wide as the layout gives, so that it lines up with the window's other parts.
QLabel* picture(QWidget* parent, const QString& name, int height)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    bannerAcross(l, height);
    return l;
}

// Goes through the button's click, so Escape takes the same path as the mouse and does nothing
// while the button is disabled. The shortcut is a child of the window and goes with it.
void escapePresses(QWidget* window, QPushButton* target)
{
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_Escape), window), &QShortcut::activated, target,
        &QPushButton::click);
}

} // namespace

// ---- frmUser ---------------------------------------------------------------------------------------------------

UserWindow::UserWindow(UserPresenter& presenter, ClientSession& session, ClientScreens& screens, Prompter& prompter,
    Actions actions, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_presenter(presenter), m_session(session),
      m_screens(screens), m_prompter(prompter), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("frmUser"));
    setWindowTitle(versionTitle());

    auto* picLogo = new QLabel(this);
    picLogo->setObjectName(QStringLiteral("PicLogo"));
    picLogo->setPixmap(logoPicture(96, 40));
    m_logo = label(this, QStringLiteral("lblLogo"), versionTitle());
    QFont logoFont(QStringLiteral("Arial Black"));
    logoFont.setPointSize(12);
    m_logo->setFont(logoFont);
    // Gives the logo its grey resting colour; this needs m_logo, so it cannot come earlier.
    setLogoHighlighted(false);

    auto* values = new QGridLayout;
    values->addWidget(label(this, QStringLiteral("lblDescriptionTimeRemaining"), QStringLiteral("Time Remaining:")), 0, 0);
    m_time = label(this, QStringLiteral("lblAmountTimeRemaining"), QStringLiteral("00:00:00"));
    values->addWidget(m_time, 0, 1, Qt::AlignRight);
    values->addWidget(label(this, QStringLiteral("lblDescriptionAmountRemaining"), QStringLiteral("Amount Remaining:")), 1, 0);
    m_amount = label(this, QStringLiteral("lblAmountAmountRemaining"), QStringLiteral("0"));
    values->addWidget(m_amount, 1, 1, Qt::AlignRight);
    values->addWidget(label(this, QStringLiteral("lblDescriptionRate"), QStringLiteral("Your Rate:")), 2, 0);
    m_rate = label(this, QStringLiteral("lblRateAmount"), QStringLiteral("0"));
    values->addWidget(m_rate, 2, 1, Qt::AlignRight);
    for (QLabel* value : {m_time, m_amount, m_rate}) {
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
    }

    m_frame = new QGroupBox(this);
    m_frame->setObjectName(QStringLiteral("frameControls"));
    auto* buttons = new QGridLayout(m_frame);
    auto* logoff = button(m_frame, QStringLiteral("cmdLogoff"), QStringLiteral("Log&off"));
    auto* change = button(m_frame, QStringLiteral("cmdChangePassword"), QStringLiteral("Change Password"));
    auto* order = button(m_frame, QStringLiteral("cmdOrder"), QStringLiteral("Order"));
    m_phone = button(m_frame, QStringLiteral("cmdPhoneCall"), QStringLiteral("Phone Call"));
    buttons->addWidget(logoff, 0, 0);
    buttons->addWidget(change, 0, 1);
    buttons->addWidget(order, 1, 0);
    buttons->addWidget(m_phone, 1, 1);

    auto* head = new QHBoxLayout;
    head->addWidget(picLogo);
    head->addWidget(m_logo, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(values);
    layout->addWidget(m_frame);

    // Test entries for the telephone, never offered to customers: the menu has no place on the window.
    m_debug = new QMenu(QStringLiteral("Debug"), this);
    m_debug->setObjectName(QStringLiteral("mnuDebug"));
    QAction* ipPhone = m_debug->addAction(QStringLiteral("Hello World Call"));
    ipPhone->setObjectName(QStringLiteral("mnuIPPhone"));
    QAction* zorvaneCall = m_debug->addAction(QStringLiteral("Zorvane Call"));
    zorvaneCall->setObjectName(QStringLiteral("mnuZorvaneCall"));

    connect(logoff, &QPushButton::clicked, this, [this] { passOver([&] { m_presenter.logoff(); }); });
    connect(change, &QPushButton::clicked, this, [this] {
        if (m_actions.changePassword)
            passOver(m_actions.changePassword);
    });
    connect(order, &QPushButton::clicked, this, [this] {
        if (m_actions.order)
            passOver(m_actions.order);
    });
    // A failed phone call is told to the customer, unlike a failure behind the other buttons. A
    // missing action is thrown as an exception so that it reaches the same message as an error
    // from the action itself; success returns before the message.
    connect(m_phone, &QPushButton::clicked, this, [this] {
        QString failure;
        try {
            if (!m_actions.phone)
                throw std::runtime_error("The phone window is not available on this workstation.");
            m_actions.phone();
            return;
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        passOver([&] { m_screens.showMessage(MessageRequest{failure, true, false, QString()}, [](DialogAnswer) {}); });
    });
    // Both answers are needed: a cancelled or empty prompt ends the test call, and after a missing
    // number the line is not asked for.
    connect(ipPhone, &QAction::triggered, this, [this] {
        passOver([&] {
            const auto number = m_prompter.askText(QStringLiteral("Write Call"), QStringLiteral("Type Phonnenumber"));
            if (!number || number->isEmpty())
                return;
            const auto line = m_prompter.askText(QStringLiteral("Write Call"), QStringLiteral("Type Line"));
            if (!line || line->isEmpty())
                return;
            if (m_actions.testCall)
                m_actions.testCall(*number, *line);
        });
    });
    connect(zorvaneCall, &QAction::triggered, this, [this] {
        if (m_actions.phone)
            passOver(m_actions.phone);
    });
    // closeEvent refuses to close until this flag is set. The end of the desktop session and the
    // program's own quitting set it, as the refusal would otherwise stand in their way.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { m_closeAllowed = true; });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_closeAllowed = true; });
}

void UserWindow::initializeCmdPhoneCall()
{
    // Set once, to what holds now: disabled for a moment, the focused button would hand the focus on to another
    // (to "Logoff", where the next Return logs out).
    bool allowed = false;
    // A check that fails leaves the button disabled.
    passOver([&] { allowed = m_presenter.phoneCallAllowed(); });
    m_phone->setEnabled(allowed);
}

// Fills the labels before the window is placed, each under its own guard, so that one failing text
// does not keep the others from being set. The amount here is the plain balance; renderUserTexts
// replaces it with the balance less the pending telephone cost when the window is shown or
// activated.
void UserWindow::load()
{
    passOver([&] { m_rate->setText(m_presenter.rateText()); });
    initializeCmdPhoneCall();
    passOver([&] { m_time->setText(m_presenter.timeRemainingText()); });
    passOver([&] { m_amount->setText(Regional::currencyText(m_session.state().getAccountBalance())); });
    // Sized by its texts, so only now does the window know how far from the right edge it starts. Its frame
    // counts too, known only once the window manager has put it around the shown window (see event()).
    adjustSize();
    placeInCorner();
}

void UserWindow::placeInCorner()
{
    // right() is the last column inside the screen, hence the + 1. On a screen from 0 to 1919, a
    // frame 300 wide goes to x = 1920 - 300 = 1620 and ends exactly at 1919.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().right() + 1 - frameGeometry().width(), screen->geometry().top());
}

void UserWindow::dropNativeWindow()
{
    // Nor the focus the last customer left: each starts on "Abmelden".
    if (auto* logoff = findChild<QPushButton*>(QStringLiteral("cmdLogoff")))
        logoff->setFocus();
    // internalWinId() only looks, whereas winId() would create a native window just to have it
    // destroyed.
    if (!internalWinId())
        return;
    hide();
    // Only the native window goes. The widget, its children and their connections stay, and the
    // next show creates a native window again.
    destroy();
    // The new window's frame is the window manager's to tell again.
    m_frameUnknown = true;
}

void UserWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Longer texts widen the window to the right; it stays inside the screen's right edge.
    QScreen* screen = QGuiApplication::primaryScreen();
    // The first resize has no valid old size and is left to placeInCorner. A window that grows
    // narrower is not moved either, so it keeps its left edge.
    if (!screen || !event->oldSize().isValid() || event->size().width() <= event->oldSize().width())
        return;
    // Measured with the frame: a right edge at 1949 on a screen ending at 1919 gives 30, and the
    // window moves left by 30 at the same height. A window that still fits gives 0 or less and
    // stays where it is.
    const int overflow = frameGeometry().right() - screen->geometry().right();
    if (overflow > 0)
        move(x() - overflow, y());
}

// Renders the captions in the session's language, then the amount and the time. The rate is not
// among them: event() reads it when the window is shown, and setLabels replaces it.
void UserWindow::renderUserTexts()
{
    renderCaptions(this, m_session.state().getLanguageTable(), QString(),
        {QStringLiteral("cmdLogoff"), QStringLiteral("lblDescriptionTimeRemaining"),
            QStringLiteral("lblDescriptionAmountRemaining"), QStringLiteral("cmdChangePassword"),
            QStringLiteral("cmdOrder"), QStringLiteral("lblDescriptionRate"), QStringLiteral("cmdPhoneCall")});
    passOver([&] { m_amount->setText(m_presenter.amountRemainingText()); });
    passOver([&] { m_time->setText(m_presenter.timeRemainingText()); });
}

void UserWindow::setLabels(const UserLabels& labels)
{
    m_time->setText(labels.timeRemaining);
    m_amount->setText(labels.amountRemaining);
    m_rate->setText(labels.rate);
}

void UserWindow::setRemainingTime(const QString& text)
{
    m_time->setText(text);
}

void UserWindow::setAmountRemaining(const QString& text)
{
    m_amount->setText(text);
}

void UserWindow::setFrameCaption(const QString& text)
{
    m_frame->setTitle(text);
}

void UserWindow::setLogoHighlighted(bool highlighted)
{
    m_logo->setStyleSheet(highlighted ? QStringLiteral("color: #ff0000;") : QStringLiteral("color: #808080;"));
}

bool UserWindow::event(QEvent* event)
{
    // Until the window manager tells its frame, the window was placed as if it had none: its title bar then lies
    // above the screen. Placed again, once, when the frame is known (by the first painting or activation).
    if (m_frameUnknown && (event->type() == QEvent::Paint || event->type() == QEvent::WindowActivate)
        && frameGeometry() != geometry()) {
        // Cleared before the move, so that an event delivered during the move does not place the
        // window a second time. As long as frame and content have the same geometry the flag stays
        // set, and a later paint or activation tries again.
        m_frameUnknown = false;
        placeInCorner();
    }
    // Shown for a new session: its own price, not the one of the session before until the first booking.
    if (event->type() == QEvent::Show)
        passOver([&] { m_rate->setText(m_presenter.rateText()); });
    // Activation counts as well as showing, so a changed right to phone, language or login name
    // appears when the customer comes back to a window that was never hidden.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) {
        initializeCmdPhoneCall();
        renderUserTexts();
        m_frame->setTitle(m_session.state().getLoginName());
    }
    // The base class still gets every event; the work above only goes before it.
    return QWidget::event(event);
}

void UserWindow::closeEvent(QCloseEvent* event)
{
    if (m_closeAllowed) {
        QWidget::closeEvent(event);
        return;
    }
    // The customer closed it: the logout question, and the window stays.
    event->ignore();
    // A spontaneous event comes from the window system, that is from the customer. A close()
    // called by the program is refused too, but without the question.
    if (event->spontaneous())
        passOver([&] { m_presenter.logoff(); });
}

// ---- frmChangePassword -----------------------------------------------------------------------------------------

PasswordWindow::PasswordWindow(ClientSession& session, ClientScreens& screens, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_session(session), m_presenter(session, screens)
{
    setObjectName(QStringLiteral("frmChangePassword"));
    // OK's success, Cancel and Escape all end in close(), which therefore deletes the window and
    // the presenter inside it. A change still waiting on the database can outlast both, which is
    // why PasswordPresenter::ok holds itself by a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Change Password"));
    auto* message = label(this, QStringLiteral("lblMessage"), QString());
    QFont bold = message->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    message->setFont(bold);
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    auto* newPassword = new QLineEdit(frame);
    newPassword->setObjectName(QStringLiteral("txtNewPassword"));
    newPassword->setEchoMode(QLineEdit::Password);
    auto* confirm = new QLineEdit(frame);
    confirm->setObjectName(QStringLiteral("txtConfimPassword"));
    confirm->setEchoMode(QLineEdit::Password);
    auto* ok = button(frame, QStringLiteral("CmdOK"), QStringLiteral("OK"));
    auto* cancel = button(frame, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    ok->setDefault(true);
    grid->addWidget(label(frame, QStringLiteral("lblNewPassword"), QStringLiteral("New Password")), 0, 0);
    grid->addWidget(newPassword, 0, 1, 1, 2);
    grid->addWidget(label(frame, QStringLiteral("lblConfirmPassword"), QStringLiteral("Confirm Password")), 1, 0);
    grid->addWidget(confirm, 1, 1, 1, 2);
    grid->addWidget(ok, 2, 1);
    grid->addWidget(cancel, 2, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(picture(this, QStringLiteral("PicTopic"), 40));
    layout->addWidget(message);
    layout->addWidget(frame);
    auto* info = picture(this, QStringLiteral("PicInfo"), 10);
    layout->addWidget(info);
    setMinimumWidth(340);
    message->setContentsMargins(8, 4, 8, 0);

    // The texts are read at the click and handed over as they are; the comparison is the
    // presenter's.
    connect(ok, &QPushButton::clicked, this, [this, newPassword, confirm] {
        passOver([&] { m_presenter.ok(newPassword->text(), confirm->text()); });
    });
    // A default button presses itself on Enter in a dialog only; this window is none.
    for (QLineEdit* box : {newPassword, confirm})
        connect(box, &QLineEdit::returnPressed, ok, &QPushButton::click);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    escapePresses(this, cancel);
    // done comes only after a change that was stored. A refused one emits nothing, so the window
    // stays open with both texts for another try.
    connect(&m_presenter, &PasswordPresenter::done, this, &QWidget::close);
    // The texts stay as typed, but typing starts again in the first box over its text: the customer cannot see
    // which of the two hidden texts was wrong, and keys typed after it would lengthen it.
    connect(&m_presenter, &PasswordPresenter::mismatched, this, [newPassword, confirm] {
        newPassword->setFocus();
        newPassword->selectAll();
        confirm->selectAll();
    });
    renderChangePasswordTexts();
    // Copied after the captions are rendered, so that the heading shows the title as it then
    // stands.
    message->setText(windowTitle());
}

void PasswordWindow::renderChangePasswordTexts()
{
    renderCaptions(this, m_session.state().getLanguageTable(), QStringLiteral("frmChangePassword"),
        {QStringLiteral("CmdOK"), QStringLiteral("cmdCancel"), QStringLiteral("lblNewPassword"),
            QStringLiteral("lblConfirmPassword")});
}

// ---- frmOrders -------------------------------------------------------------------------------------------------

OrderWindow::OrderWindow(ClientSession& session, ClientScreens& screens, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_ui(std::make_unique<Ui::OrderWindow>()),
      m_session(session), m_presenter(session, screens), m_headers(OrderPresenter::headers())
{
    // Closing deletes the window together with its form and its presenter, so lines not yet
    // ordered are gone when it is opened again.
    setAttribute(Qt::WA_DeleteOnClose);
    m_ui->setupUi(this);
    QFont bold = m_ui->lblMessage->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    m_ui->lblMessage->setFont(bold);
    bannerAcross(m_ui->PicTopic, 40);

    // Shortcuts to widgets of the designed form. The form owns the layout, so a widget renamed
    // there has to be renamed here and in the findChild calls below.
    m_find = m_ui->txtStockItemName;
    m_items = m_ui->txtStockItem;
    m_quantity = m_ui->txtQuantity;
    m_grid = m_ui->Grid;
    m_grid->setRowCount(1);
    // Comes before the resize modes, since column 0 must exist before a mode can be set for it.
    m_grid->setColumnCount(5);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // After the call for the whole header, which would otherwise set column 0 back to Stretch and
    // make the width of 54 below ineffective.
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_grid->setColumnWidth(0, 54);
    QPushButton* cancel = m_ui->cmdCancel;

    connect(m_find, &QLineEdit::textChanged, this, &OrderWindow::quickFind);
    // Return completes the typed beginning to the full name of the current entry and moves on to
    // the quantity, whose text is selected so that a typed number replaces it.
    connect(m_find, &QLineEdit::returnPressed, this, [this] {
        if (QListWidgetItem* item = m_items->currentItem())
            m_find->setText(item->text());
        m_quantity->setFocus();
        m_quantity->selectAll();
    });
    connect(m_items, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { m_find->setText(item->text()); });
    // Return on a goods entry takes it as a double click does, and the quantity follows as after Return in the box.
    connect(m_items, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        m_find->setText(item->text());
        m_quantity->setFocus();
        m_quantity->selectAll();
    });
    // textEdited fires for typing but not for setText, so the correction does not call this
    // handler again. The plus and minus buttons bypass it as well and rely on the presenter's own
    // results.
    connect(m_quantity, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString checked = OrderPresenter::checkedQuantity(text);
        if (checked != text) {
            m_quantity->setText(checked);
            m_quantity->selectAll();
        }
    });
    connect(m_ui->cmdPlus, &QPushButton::clicked, this,
        [this] { m_quantity->setText(OrderPresenter::plus(m_quantity->text())); });
    connect(m_ui->cmdMinus, &QPushButton::clicked, this,
        [this] { m_quantity->setText(OrderPresenter::minus(m_quantity->text())); });
    connect(m_ui->cmdAdd, &QPushButton::clicked, this, [this] {
        // The list is filled in the order of the presenter's items, so its row is the index that
        // add() expects. Without a current entry nothing is added and the input stays.
        const int row = m_items->currentRow();
        if (row < 0)
            return;
        m_presenter.add(row, m_quantity->text());
        m_find->clear();
        // Called directly because clear() emits textChanged only when there was text: after an
        // entry picked with the mouse the box may already be empty.
        quickFind(QString());
        m_quantity->setText(QStringLiteral("1"));
        m_find->setFocus();
    });
    connect(m_ui->cmdDelete, &QPushButton::clicked, this, [this] {
        const auto rows = m_grid->selectionModel()->selectedRows();
        if (rows.size() != 1)
            return;
        // fillGrid puts line r into row r, so the selected row is the line's index.
        m_presenter.removeLine(rows.first().row());
    });
    connect(m_ui->CmdOK, &QPushButton::clicked, this, [this] { passOver([&] { m_presenter.ok(); }); });
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    escapePresses(this, cancel);
    connect(&m_presenter, &OrderPresenter::linesChanged, this, &OrderWindow::fillGrid);
    // An empty list means "show what the presenter already has"; records passed here would be
    // loaded into it first.
    connect(&m_presenter, &OrderPresenter::itemsChanged, this, [this] { renderOrderWindow(QStringList()); });
    connect(&m_presenter, &OrderPresenter::done, this, &QWidget::close);
    // Queued: a read that failed at once is answered before the window is first shown.
    connect(&m_presenter, &OrderPresenter::itemsUnread, this, &QWidget::close, Qt::QueuedConnection);
    // Gives the grid its headers and the empty entry row before anything has been read.
    fillGrid();
}

OrderWindow::~OrderWindow() = default;

void OrderWindow::load()
{
    m_presenter.load();
    // Shows the items known at this moment. Those that arrive later come through itemsChanged,
    // which renders the window again.
    renderOrderWindow(QStringList());
}

void OrderWindow::renderOrderWindow(const QStringList& records)
{
    if (!records.isEmpty())
        m_presenter.loadItems(records);
    // The list and both hidden boxes are emptied and refilled together; an entry added to only one
    // of them would shift the index they share.
    m_items->clear();
    // The IDs and single prices in step with the names, one index for all three (hidden, as designed).
    auto* ids = findChild<QComboBox*>(QStringLiteral("txtStockID"));
    auto* prices = findChild<QComboBox*>(QStringLiteral("txtSinglePrice"));
    ids->clear();
    prices->clear();
    for (const auto& item : m_presenter.items()) {
        m_items->addItem(item.name);
        ids->addItem(item.id);
        prices->addItem(item.price);
    }
    // Back to the defaults first, because renderOrderTexts replaces only the headers it finds in
    // the language table. Otherwise a header missing there would keep the text of the language
    // shown before.
    m_headers = OrderPresenter::headers();
    renderOrderTexts();
    fillGrid();
    // Clearing the list lost the current entry, so the text still in the box chooses one again.
    quickFind(m_find->text());
    findChild<QLabel*>(QStringLiteral("lblMessage"))->setText(windowTitle());
}

void OrderWindow::renderOrderTexts()
{
    const QStringList table = m_session.state().getLanguageTable();
    renderCaptions(this, table, QStringLiteral("frmOrders"),
        {QStringLiteral("lblQuickFind"), QStringLiteral("lblQuantity"), QStringLiteral("cmdAdd"),
            QStringLiteral("lblAvailableItems"), QStringLiteral("frameOrderStatus"), QStringLiteral("frameStockItems"),
            QStringLiteral("cmdDelete"), QStringLiteral("CmdOK"), QStringLiteral("cmdCancel")});
    // The five headers are looked up as OrderCol0 to OrderCol4, counted from 0 like the grid's
    // columns.
    for (int n = 0; n < 5; ++n) {
        bool found = false;
        const QString text = captionFor(table, QStringLiteral("OrderCol%1").arg(n), &found);
        if (found)
            m_headers[n] = text;
    }
    m_grid->setHorizontalHeaderLabels(m_headers);
}

void OrderWindow::selectRow()
{
    // currentRow() is -1 while the grid has no current cell, and then nothing is selected.
    const int row = m_grid->currentRow();
    if (row >= 0)
        m_grid->selectRow(row);
}

void OrderWindow::fillGrid()
{
    const auto& lines = m_presenter.lines();
    m_grid->setRowCount(int(lines.size()) + 1); // the empty entry row stays last
    m_grid->setHorizontalHeaderLabels(m_headers);
    // Runs one row past the lines. With 3 lines the grid has 4 rows: 0 to 2 show the lines, and
    // row 3 gets five empty texts.
    for (int r = 0; r <= int(lines.size()); ++r) {
        const QStringList cells = r < int(lines.size()) ? lines[size_t(r)].cells() : QStringList(5, QString());
        for (int c = 0; c < 5; ++c) {
            // value() gives an empty text where a line has fewer than five cells.
            auto* item = new QTableWidgetItem(cells.value(c));
            if (c >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item and deletes the one it replaces, so refilling
            // does not pile up items.
            m_grid->setItem(r, c, item);
        }
    }
    if (!lines.empty()) {
        // Makes the last line current, row 2 of 3 lines, and not the empty row below it. This has
        // to come before selectRow(), which selects the row of the current cell.
        m_grid->setCurrentCell(int(lines.size()) - 1, 1);
        selectRow();
    }
}

// Moves the current entry to the presenter's match for the text. Without a match the current entry
// stays as it was.
void OrderWindow::quickFind(const QString& text)
{
    if (const auto index = m_presenter.quickFind(text))
        m_items->setCurrentRow(*index);
}

// ---- frmPhoneInfo ----------------------------------------------------------------------------------------------

PhoneInfoWindow::PhoneInfoWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmPhoneInfo"));
    setWindowTitle(versionTitle() + QStringLiteral(" Info"));
    m_prefixes = new PrefixListModel(this);
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("PrefixList"));
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    // Every row is one line: the view lays out a long list without measuring each row.
    m_list->setUniformRowHeights(true);
    // Tab leaves the list for the next widget instead of stepping from cell to cell.
    m_list->setTabKeyNavigation(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setModel(m_prefixes);
    m_list->viewport()->installEventFilter(this);
    auto* info = label(this, QStringLiteral("lblInfo"), QString());
    auto* close = button(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture(this, QStringLiteral("PicTopic"), 36));
    layout->addWidget(m_list);
    layout->addWidget(info);
    layout->addWidget(close, 0, Qt::AlignRight);
    layout->addWidget(picture(this, QStringLiteral("PicInfo"), 8));
    setMinimumWidth(420);
    // Hidden, not deleted: the rows last read are still in the model when the window is shown
    // again.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    escapePresses(this, close);
    resize(460, 420);
}

void PhoneInfoWindow::renderPrefixList(const ResultTable& prefixes)
{
    m_prefixes->setPrefixes(prefixes);
    // The reset gave the header its default widths.
    shareColumnWidths();
}

void PhoneInfoWindow::shareColumnWidths()
{
    // Whole pixels, rounded down: a viewport of 440 gives 146 for each column, together 438, so
    // these widths never add up to more than the view can show.
    const int width = m_list->viewport()->width() / 3;
    for (int c = 0; c < 3; ++c)
        m_list->setColumnWidth(c, width);
}

bool PhoneInfoWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The view's own size: the window's resize comes before its layout has sized the list.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        shareColumnWidths();
    // The resize is only observed here; passing it on lets the viewport handle it as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace cafe::client
