#pragma once

#include "tools/mailexport/MailExportPresenter.h"

#include <QWidget>

class QLineEdit;

namespace cafe::mailexport {

// The window "Mail Export": three fields, two browse buttons, Export and Close.
class MailWindow : public QWidget {
    Q_OBJECT
public:
    explicit MailWindow(Prompter& prompter, QWidget* parent = nullptr);
    MailExportPresenter& presenter() { return m_presenter; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    MailExportPresenter m_presenter;
    QLineEdit* m_database;
    QLineEdit* m_output;
    QLineEdit* m_separator;
};

} // namespace cafe::mailexport
