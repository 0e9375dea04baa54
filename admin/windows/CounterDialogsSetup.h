#pragma once

#include "admin/lists/ListRenderers.h"

#include <QObject>
#include <QPointer>


namespace cafe {
class Prompter;
}

namespace cafe::admin {

class CounterMain;
class CounterOperations;
class frmAppConfig;
class frmCodeBuilder;

// Brings the settings dialog, the cafe information dialog and the code generator into the running counter:
// the settings command's filler and dialog, the cafe information dialog with its filler, and the Debug menu's
// code generator.
class CounterDialogsSetup final : public QObject {
    Q_OBJECT
public:
    CounterDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                        QObject* parent = nullptr);
    ~CounterDialogsSetup() override;

private:
    void dropAppConfig();

    QPointer<frmAppConfig> m_appConfig; // a child of the main window, which may go first
    QPointer<frmCodeBuilder> m_codeBuilder;
    // The counter's; it may go first when this is deleted as one of its children.
    QPointer<CounterMain> m_counter;
};

} // namespace cafe::admin
