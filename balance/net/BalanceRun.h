#pragma once

#include "balance/core/BalanceData.h"
#include "balance/net/PeerProtocol.h"

#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

namespace cafe::balance {

class BalanceProgram;

// Where a run's time went: the work of each step and the protocol's waits (barrier passes and pauses).
struct RunFigures {
    QList<QPair<QString, qint64>> workMs;
    qint64 waitMs = 0;
    qint64 totalMs = 0;
    void addWork(const QString& step, qint64 ms);
};

// One balance run as a chain of steps: each barrier, pause and transfer ends its step and the next step
// starts from its continuation, so the event loop serves datagrams, timers and menus in between.
class BalanceRun {
public:
    BalanceRun(BalanceProgram& program, bool fullBalance);
    void start();

private:
    using Step = void (BalanceRun::*)();

    void announce(const QString& code);
    void stepCaption(const QString& text);
    void info(const QString& text);
    void warning(const QString& text);
    // Runs a step's work; an exception leads to the error path.
    bool guarded(const std::function<void()>& work);
    void barrier(int timeoutSeconds, Step next);
    void errorPath(const QString& source, const QString& description);

    void connectPeers();        // steps 1 to 5
    void sendSettings();        // 6
    void collect();             // 7, 8
    void compactAndDelete();    // 9, 10
    void upload();              // 11, 12
    void downloadAll();         // 13
    void downloadNext();
    void mergeAndApply();       // 14 to 16
    void cleanUp();             // 17, 18
    void finish();              // 19, 20

    BalanceProgram& m_program;
    PeerProtocol& m_peers;
    bool m_fullBalance;
    bool m_previousFailed = false;
    QString m_savedCaption;
    QString m_transferFile;
    clsData m_data;
    int m_index = 0;
    QList<bool> m_failedBeforeDownload;
    QElapsedTimer m_total;
    QElapsedTimer m_step;
};

} // namespace cafe::balance
