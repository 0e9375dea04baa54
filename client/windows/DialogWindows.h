#pragma once

#include "client/windows/DialogPresenter.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace cafe::client {

// frmDialog: one message with OK and Cancel as asked; it closes itself after its count-down.
class DialogWindow : public QWidget {
    Q_OBJECT
public:
    DialogWindow(DialogPresenter* presenter, const QStringList& languageTable, QWidget* parent = nullptr);
    DialogPresenter& presenter() { return *m_presenter; }
    void renderDialogTexts(const QStringList& table);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    DialogPresenter* m_presenter;
    bool m_shown = false;
};

// frmError: a fixed text and OK, in the middle of the screen; Return and Esc close it.
class ErrorWindow : public QWidget {
    Q_OBJECT
public:
    ErrorWindow(ErrorPresenter* presenter, QWidget* parent = nullptr);
    ErrorPresenter& presenter() { return *m_presenter; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ErrorPresenter* m_presenter;
    bool m_shown = false;
};

} // namespace cafe::client
