#pragma once

#include "admin/core/ListBehaviour.h"

#include <QUrl>

#include <functional>

namespace cafe::admin {

class modGeneral;
class modOperations;

// frmScreenSaver beyond the shared list buttons: the preview of the current row's page, and switching every
// page off or on at once.
class ScreenSaverWindow final : public ListBehaviour {
    Q_OBJECT
public:
    // Opens a web address or a file with the desktop's viewer; false when it could not.
    using UrlOpener = std::function<bool(const QUrl&)>;

    ScreenSaverWindow(
        ListWindow& window, Prompter& prompter, StatusPanel& status, modOperations& operations, modGeneral& general,
        UrlOpener openUrl);

    static QString hintText();
    static ListCommands commands(modOperations& operations, modGeneral& general);

    void mnuPreview_Click();
    void mnuDisableFunction_Click() { enableAll(false); }
    void mnuEnableScreenSaverFunction_Click() { enableAll(true); }

private:
    void enableAll(bool enabled);

    UrlOpener m_openUrl;
};

} // namespace cafe::admin
