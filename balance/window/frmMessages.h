#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace cafe::balance {

class BalanceProgram;

// What the peers send, and a box to send a line to all of them.
class frmMessages : public QWidget {
    Q_OBJECT
public:
    explicit frmMessages(BalanceProgram& program, QWidget* parent = nullptr);

    void Clear();
    void SendData();
    void AddReceivedMessage(const QString& text);
    QString messages() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BalanceProgram& m_program;
    QPlainTextEdit* m_txtMessage;
    QPlainTextEdit* m_txtSendData;
};

} // namespace cafe::balance
