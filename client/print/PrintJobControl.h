#pragma once

#include "client/session/ClientSeams.h"
#include "common/Clock.h"
#include "platform/print/PrintSpooler.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <list>
#include <memory>

namespace cafe::client {

// The print prices of the last login, from the five fields of the print management string.
struct PrintManagement {
    QString colorPrinterName;
    float colorPagePrice = 0;
    QString bwPrinterName; // kept; the price rule does not use it
    float bwPagePrice = 0;
    bool active = false;

    // Fields joined by the record separator; numbers and the truth value in the regional format. Missing or
    // unreadable fields keep their defaults, so an engine that failed leaves print management off.
    static PrintManagement parse(const QString& printManagement);
};

// What the print control reads of the session at the moment it looks at a job.
struct PrintContext {
    std::function<QString()> computerName;
    std::function<QString()> computerIP;
    std::function<QStringList()> languageTable;
};

class ClientSession;

// The computer name, the address and the language table of a running session.
PrintContext sessionPrintContext(ClientSession& session);

// Holds every new print job of this workstation until the customer has seen its price and said yes, and deletes
// the workstation's leftover jobs at each login. The user window's two print timers call controlAllPrinters();
// the login calls applyPrintManagement. A question waits as a continuation: the timers go on meanwhile, and each
// job is asked about once, in its own message dialog.
class PrintJobControl final : public PrintControl {
public:
    static constexpr std::chrono::milliseconds spoolPollInterval{100};
    static constexpr std::chrono::milliseconds spoolWaitBound{60000};
    static constexpr const char* warningKey = "MSG_PRINT_WARNING";

    PrintJobControl(Clock& clock, ClientScreens& screens, PrintSpooler& spooler, PrintContext context = {});
    ~PrintJobControl() override;
    PrintJobControl(const PrintJobControl&) = delete;
    PrintJobControl& operator=(const PrintJobControl&) = delete;

    // The session is made with its print control, so the control learns where to read the session afterwards.
    void setContext(PrintContext context) { m_context = std::move(context); }

    void applyPrintManagement(const QString& printManagement) override;
    void printManagementUnread() override;
    void printManagementRead(const QString& printManagement) override;
    void cancelOwnPrintJobs(const QString& printer);
    void controlPrintJobs(const QString& printer);
    // Both print timers: controlPrintJobs for every installed printer in turn.
    void controlAllPrinters();

    // Off: jobs print unasked; Asking: each new job is held and asked about; Holding: the prices are unknown, and
    // each new job is held, unasked, until they are read.
    enum class Phase { Off, Asking, Holding };
    Phase phase() const { return m_phase; }
    const PrintManagement& printManagement() const { return m_values; }
    const QList<int>& handledPrintJobs() const { return m_handled; }
    // Jobs held and still waiting for the end of their spooling.
    int jobsWaitingForSpooler() const;
    // Whether a machine name is this workstation's.
    bool belongsToThisWorkstation(const QString& machineName);
    // The price of a job, rounded half to even to cents as a single-precision number.
    float priceOf(const QString& printer, int pages) const;
    // The price as the question shows it: a number in the regional format.
    static QString priceText(float price);

private:
    struct Waiting;
    void poll(const std::shared_ptr<Waiting>& waiting);
    void ask(const QString& printer, int id);
    // Waits for the job's spooling to end, then asks about it.
    void askWhenSpooled(const QString& printer, int id);
    void takePrices(const QString& printManagement);

    Clock& m_clock;
    ClientScreens& m_screens;
    PrintSpooler& m_spooler;
    PrintContext m_context;
    PrintManagement m_values;
    Phase m_phase = Phase::Off;
    QList<QPair<QString, int>> m_held; // printer and job held while the prices are unknown
    QList<int> m_handled;
    QHash<QString, int> m_surveyedUpTo; // per printer: the highest job identifier a survey has seen
    std::list<std::shared_ptr<Waiting>> m_waiting;
    std::shared_ptr<bool> m_alive;
};

} // namespace cafe::client
