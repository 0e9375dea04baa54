#include "admin/core/modOperations.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/BackgroundCall.h"
#include "admin/core/KeyedWrite.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/StatusPanel.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modOperationsCall.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "common/RecordString.h"
#include "common/Regional.h"
#include "platform/EngineError.h"
#include "platform/FailureMessage.h"
#include "platform/ObjectFactory.h"

#include <QScopeGuard>

#include <sodium.h>

#include <random>

// The accounts' payments, the batch of random accounts and the guest accounts.
namespace cafe::admin {

using namespace operationsCall;

namespace {

// The user names' generator: repeatable from the program's start, seeded from the clock by each guest account.
std::minstd_rand& nameGenerator()
{
    static std::minstd_rand generator;
    return generator;
}

double rnd()
{
    return std::generate_canonical<double, 32>(nameGenerator());
}

QChar randomNameCharacter()
{
    const int kind = int(2 * rnd() + 1);
    if (kind == 1)
        return QChar(u'0' + int(9 * rnd() + 1));
    return QChar(int(25 * rnd() + 1) + 97).toUpper();
}

QChar securePasswordCharacter()
{
    if (randombytes_uniform(2) == 0)
        return QChar(u'1' + int(randombytes_uniform(9)));
    return QChar(u'B' + int(randombytes_uniform(25)));
}

} // namespace

QString modOperations::paymentFormsUnreadText()
{
    return QStringLiteral("Die Zahlungsarten konnten nicht gelesen werden; es wurde nichts gebucht.");
}

bool modOperations::showPaymentMode(double amount)
{
    // No permission of its own. Forms that could not be read are told as such and nothing is booked: an empty
    // list would read as a cafe without payment forms.
    QStringList forms;
    try {
        forms = m_s.data.dbGetPaymentForms();
    } catch (const std::exception& error) {
        m_s.prompter.tell(
            modDataAccess::shownText(error, paymentFormsUnreadText()), operationsTitle, Icon::Critical);
        return false;
    }
    EditorDialog* d = nullptr;
    try {
        d = &dialog(m_s, QStringLiteral("frmPaymentMode"));
        m_s.fillers.fillPaymentMode(forms, amount, *d);
    } catch (...) {
    }
    try {
        if (d) {
            d->show(true);
            const bool paid = d->completed();
            if (paid)
                tellAccountsChanged(m_s);
            return paid;
        }
    } catch (...) {
    }
    return false;
}

bool modOperations::payTopUp(double added,
    const std::function<int(DataAccessInterface&, const std::optional<TopUpPayment>&)>& store)
{
    // Stored only with its payment: a crash while the dialog is open leaves nothing unpaid behind.
    TopUpInPayment pending{store, KeyedWrite()};
    const auto endWait = qScopeGuard([&] {
        if (EditorDialog* d = m_s.dialogs.find(QStringLiteral("frmPaymentMode")))
            d->setTopUp(nullptr);
    });
    try {
        EditorDialog& d = dialog(m_s, QStringLiteral("frmPaymentMode"));
        d.setAction(QStringLiteral("PayAccount"));
        d.setTopUp(&pending);
    } catch (...) {
    }
    return showPaymentMode(added);
}

modOperations::PayChoice modOperations::askTopUpPayment(Prompter& prompter, const QString& title, int level)
{
    if (effectiveSecurityLevel(level) != 0)
        return PayChoice::Now;
    switch (prompter.ask(Question{Icon::Question, title, topUpPaymentQuestionText(), Buttons::YesNoCancel, 0})) {
    case Answer::Yes:
        return PayChoice::Now;
    case Answer::No:
        return PayChoice::Unpaid;
    default:
        return PayChoice::Left;
    }
}

// ---- batch

void modOperations::addRandomAccounts(double amount, int count)
{
    runCommand(m_s, QStringLiteral("CreateUser"), [&] {
        ProgressWindow& progress = m_s.progress;
        if (!progress.begin()) {
            m_s.prompter.tell(ProgressWindow::busyText(), operationsTitle, Icon::Exclamation);
            return;
        }
        progress.setMinimum(1);
        // A count below 1 runs no pass; the bar keeps a valid range.
        progress.setMaximum(count < 1 ? 1 : count);
        progress.setLblMessage(QStringLiteral("Accounts werden erstellt"));
        progress.show();
        // Whatever ends the loop, the one progress window is free again for the lists.
        struct EndRun {
            ProgressWindow& p;
            ~EndRun() { p.end(); }
        } endRun{progress};
        ProgressPace pace = m_s.pace();
        for (int i = 1; i <= count; ++i) {
            if (progress.getCancel())
                break;
            if (pace.due()) {
                progress.setValue(i);
                progress.setLblRender(QStringLiteral("Account %1 von %2").arg(i).arg(count));
                if (m_s.processEvents)
                    m_s.processEvents();
            }
            createTouristAccount(amount, false);
        }
    });
}

// ---- guest accounts

void modOperations::resetNameGenerator()
{
    nameGenerator().seed(std::minstd_rand::default_seed);
}

QString modOperations::makeGuestAccountName()
{
    return AdminSettings::readRandomAccountSeed() + QString::number(qint64(9999 * rnd() + 1));
}

QString modOperations::makeGuestPassword()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
    int length = AdminSettings::readRandomPWDLength();
    if (length < 4)
        length = 6;
    QString password;
    while (password.size() < length)
        password += securePasswordCharacter();
    return password;
}

void modOperations::createTouristAccount(double amount, bool showDialog)
{
    QString password;
    bool created = false;
    QString draftRecord;
    try {
        BackgroundCall::run([&] {
            auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
            const QString path = ModGlobal::getDataBasePath();
            const int level = ModGlobal::getLoggedInSecurityLevel();
            const bool flat = AdminSettings::readTouristAccountAlwaysFlatRate() == 1;
            const QString type = flat ? QStringLiteral("FLAT") : QStringLiteral("DYNAMIC");
            const double rate = flat ? ModGlobal::getMaximumRate() / 60 : 0;
            const QString cafeID = ModGlobal::getCafeID();
            const auto randomLength = 8 - cafeID.size();
            const bool eightCharacters = AdminSettings::readActivate8ChrRandomTouristUserName();
            nameGenerator().seed(std::uint_fast32_t(Clock::current().now().toMSecsSinceEpoch() % 2147483646) + 1);

            QString userName;
            for (int attempt = 0;; ++attempt) {
                // A CafeID of 8 or more characters leaves no random part: the one name may be taken for good.
                if (attempt == 1000)
                    throw ToldFailure(noFreeNameText());
                if (eightCharacters) {
                    userName.clear();
                    while (userName.size() < randomLength)
                        userName += randomNameCharacter();
                    userName += cafeID;
                } else {
                    userName = AdminSettings::readTouristAccountSeed() + QString::number(qint64(999999 * rnd() + 1))
                        + cafeID;
                }
                if (!engine->existsAccount(path, userName))
                    break;
            }
            password = makeGuestPassword();
            if (AdminSettings::readTouristLowerCase()) {
                userName = userName.toLower();
                password = password.toLower();
            }
            const int expiryDays = AdminSettings::readTouristAccountExpiryDays();
            if (showDialog) {
                // Drafted only: the guest dialog's OK stores it.
                // The guest as the dialog's filler reads a stored one: ID, user ID, computer ID, last name, first
                // name, user name, root cafe, password, type, amount, computer, logged in, last login, expiry, phone.
                const QDateTime now = Clock::current().now();
                draftRecord = RecordString::join({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), userName,
                    userName, userName, cafeID, password, type, Regional::numberText(amount), QString(),
                    Regional::boolText(false), QString(), expiryDays != 0 ? Regional::dateText(now.addDays(expiryDays)) : QString(),
                    Regional::boolText(true)});
                created = true;
            } else {
                int userID = 0;
                const KeyedWrite write;
                const auto store = [&] {
                    return engine->createGuestAccountAs(
                        level, path, userName, cafeID, password, type, amount, rate, expiryDays, userID, write.key());
                };
                int accountID = 0;
                try {
                    accountID = store();
                } catch (const EngineError& error) {
                    // The guest may be stored with his money though the answer was lost: the one try again under the
                    // same key answers him instead of storing him twice, or stores him now.
                    if (!outcomeUnknown(error.kind()))
                        throw;
                    accountID = store();
                }
                ModGlobal::setCurrentAccountID(accountID);
                ModGlobal::setCurrentUserID(userID);
                created = true;
            }
        });
    } catch (const std::exception& error) {
        showError(m_s, error);
    }
    if (created && showDialog)
        openDraftedTouristAccount(draftRecord, password);
}

void modOperations::openDraftedTouristAccount(const QString& record, const QString& password)
{
    runCommand(m_s, QStringLiteral("EditAccount"), [&] {
        EditorDialog& d = dialog(m_s, QStringLiteral("frmTouristAccount"));
        if (!filled(m_s, m_s.fillers.fillTouristAccount({record}, d)))
            return;
        d.setField(QStringLiteral("txtPassword"), password);
        d.setAction(QStringLiteral("CreateTouristAccount"));
        d.show(true);
    });
}

} // namespace cafe::admin
