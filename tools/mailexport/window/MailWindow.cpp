/*
 * Lays out the window in code and connects it to the presenter it owns. A click hands the current
 * text of the fields to the presenter, which does the work and talks to the user through the
 * prompter; the window only writes back a chosen path and switches the cursor on busyChanged. The
 * object names must stay as they are where tests look fields up by them.
 */
#include "tools/mailexport/window/MailWindow.h"

#include "common/CafeData.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cafe::mailexport {

namespace {

// The box is made without a parent: its layout hands it the field and the button, and the window's
// layout later takes the box. Without a button the field fills the row.
QGroupBox* frame(const QString& title, QWidget* field, QWidget* button = nullptr)
{
    auto* box = new QGroupBox(title);
    auto* row = new QHBoxLayout(box);
    row->addWidget(field);
    if (button) {
        button->setFixedWidth(28);
        row->addWidget(button);
    }
    return box;
}

} // namespace

// The presenter is a member and also a child of the window. Members are destroyed before the
// QWidget base deletes its children, so it has left the child list by then and is not deleted
// twice.
MailWindow::MailWindow(Prompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_presenter(prompter, this)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Mail Export"));

    // The cafe database that scripts/run.sh made, when there is one: it is asked for each time, and that is the one.
    m_database = new QLineEdit(existingCafeDatabase());
    m_database->setObjectName(QStringLiteral("txtDatabase"));
    auto* browseDb = new QPushButton(QStringLiteral("..."));
    browseDb->setObjectName(QStringLiteral("cmdBrowseDataBase"));
    m_output = new QLineEdit;
    m_output->setObjectName(QStringLiteral("txtOutputFile"));
    auto* browseOut = new QPushButton(QStringLiteral("..."));
    browseOut->setObjectName(QStringLiteral("cmdBrowseOutputFile"));
    m_separator = new QLineEdit(QStringLiteral(";"));
    m_separator->setObjectName(QStringLiteral("txtSeparator"));

    auto* exportButton = new QPushButton(QStringLiteral("&Exportieren"));
    exportButton->setObjectName(QStringLiteral("cmdExport"));
    auto* closeButton = new QPushButton(QStringLiteral("&Schliessen"));
    closeButton->setObjectName(QStringLiteral("cmdClose"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame(QStringLiteral("Datenbank"), m_database, browseDb));
    layout->addWidget(frame(QStringLiteral("Ausgangsdatei"), m_output, browseOut));
    layout->addWidget(frame(QStringLiteral("Trennzeichen"), m_separator));
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exportButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    // A cancelled dialog gives nullopt and leaves the typed path as it was; the second browse
    // button works alike.
    connect(browseDb, &QPushButton::clicked, this, [this] {
        if (auto path = m_presenter.browseDatabase(m_database->text()))
            m_database->setText(*path);
    });
    connect(browseOut, &QPushButton::clicked, this, [this] {
        if (auto path = m_presenter.browseOutputFile(m_output->text()))
            m_output->setText(*path);
    });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        m_presenter.exportClicked(m_database->text(), m_output->text(), m_separator->text());
    });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Override cursors form a stack, so each true must be followed by one false, or the hourglass
    // stays.
    connect(&m_presenter, &MailExportPresenter::busyChanged, this, [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });

    // 5325 x 4545 twips at 96 dpi.
    setFixedSize(355, 303);
}

// A plain QWidget window, unlike a QDialog, does not close on Escape by itself. Keys that the
// focused field ignores arrive here through its parents.
void MailWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace cafe::mailexport
