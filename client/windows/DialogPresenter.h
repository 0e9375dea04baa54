#pragma once

#include "client/session/ClientSeams.h"
#include "common/Clock.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace cafe::client {

// One message dialog: its text, buttons, count-down and one answer, delivered to whoever asked.
class DialogPresenter : public QObject {
    Q_OBJECT
public:
    DialogPresenter(Clock& clock, const QString& text, const MessageRequest& request,
        std::function<void(DialogAnswer)> answered, QObject* parent = nullptr);
    ~DialogPresenter() override;

    QString text() const { return m_text; }
    QString messageKey() const { return m_request.messageKey; }
    bool showOK() const { return m_request.showOK; }
    bool showCancel() const { return m_request.showCancel; }
    QString title() const { return m_title; }
    qint32 countdown() const { return m_countdown; }
    bool answered() const { return m_answered; }
    // An OK-only message whose answer nobody reads may be shown again by an open dialog of the same text.
    bool informsOnly() const { return m_request.showOK && !m_request.showCancel; }
    Clock& clock() const { return m_clock; }
    // Another request for the same text: it gets this dialog's answer too.
    void alsoAnswer(std::function<void(DialogAnswer)> answered);

    void activated();
    void tick();
    void pressOK() { answer(DialogAnswer::Ok); }
    void pressCancel() { answer(DialogAnswer::Cancel); }
    // What the count-down presses.
    DialogAnswer defaultAnswer() const;

Q_SIGNALS:
    void titleChanged(const QString& title);
    void raiseRequested();
    void finished();

private:
    void answer(DialogAnswer a);

    Clock& m_clock;
    QString m_text;
    MessageRequest m_request;
    std::vector<std::function<void(DialogAnswer)>> m_callbacks;
    std::unique_ptr<Timer> m_timer;
    QString m_title;
    qint32 m_countdown = 0;
    bool m_answered = false;
};

// The error window: a fixed text, OK, a count-down that closes it unless it is held open.
class ErrorPresenter : public QObject {
    Q_OBJECT
public:
    ErrorPresenter(Clock& clock, const ErrorRequest& request, std::function<void()> closed, QObject* parent = nullptr);
    ~ErrorPresenter() override;

    QString text() const { return m_request.text; }
    QString title() const { return m_title; }
    qint32 countdown() const { return m_countdown; }
    bool isClosed() const { return m_closed; }
    bool dontClose() const { return m_dontClose; }

    void activated();
    void tick();
    void pressOK();

Q_SIGNALS:
    void titleChanged(const QString& title);
    void raiseRequested();
    void finished();

private:
    ErrorRequest m_request;
    std::function<void()> m_onClosed;
    std::unique_ptr<Timer> m_timer;
    QString m_title;
    qint32 m_countdown = 0;
    bool m_dontClose = false;
    bool m_closed = false;
};

} // namespace cafe::client
