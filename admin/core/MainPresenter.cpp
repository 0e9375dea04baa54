/*
 * Closes the logged-in employee's work-time entry at most once per presenter, taking employee ID
 * and login time from ModGlobal's shared state.
 */
#include "admin/core/MainPresenter.h"

#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "common/Regional.h"
#include "platform/EngineError.h"

namespace cafe::admin {

MainPresenter::MainPresenter(Prompter& prompter, modDataAccess& data, QObject* parent)
    : QObject(parent), m_prompter(prompter), m_data(data)
{
}

void MainPresenter::close()
{
    if (m_closed)
        return;
    // Set before the write, so a later call neither repeats a failed attempt nor shows its message
    // again.
    m_closed = true;
    try {
        m_data.dbSetEmployeeLogDateEnd(ModGlobal::getLoggedInEmployeeID(), ModGlobal::getLoginTime(),
            Regional::dateText(Clock::current().now()));
    } catch (const EngineError& e) {
        // Only EngineError stops here; other exceptions reach the caller.
        m_prompter.tell(modDataAccess::shownText(e), modDataAccess::title(), Icon::Critical);
    }
}

} // namespace cafe::admin
