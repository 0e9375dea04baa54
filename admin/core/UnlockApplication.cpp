#include "admin/core/UnlockApplication.h"

#include "admin/core/MainWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "common/Prompter.h"
#include "platform/EngineError.h"

namespace cafe::admin {

namespace {
const QString unlockTitle = QStringLiteral("Zorvane");
}

UnlockApplication::UnlockApplication(MainWindow& main, Prompter& prompter, QObject* parent)
    : QObject(parent), m_main(main), m_prompter(prompter), m_userName(ModGlobal::getLoggedInUserName())
{
}

UnlockApplication::~UnlockApplication() = default;

void UnlockApplication::Form_Activate()
{
    m_main.setPanelText(3, lockedText());
    Q_EMIT selectPassword();
}

bool UnlockApplication::cmdOK_Click(const QString& password)
{
    if (m_unloaded)
        return true;
    bool matches = false;
    try {
        matches = m_main.dataAccess().dbComparePassWord(m_userName, password);
    } catch (const std::exception& error) {
        m_prompter.tell(modDataAccess::shownText(error), unlockTitle, Icon::Critical);
        Q_EMIT selectPassword();
        return false;
    }
    if (!matches) {
        m_prompter.tell(refusedText(), unlockTitle, Icon::Exclamation);
        Q_EMIT selectPassword();
        return false;
    }
    unload();
    m_main.setEnabled(true);
    return true;
}

void UnlockApplication::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_main.setPanelText(3, QString());
    Q_EMIT unloaded();
}

} // namespace cafe::admin
