#pragma once

#include "TestApp.h"

#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/ProgramDialogs.h"
#include "admin/windows/SalesScreen.h"
#include "admin/windows/frmMain.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>

namespace cafe::admin::test {

// A registered form's widget: by its name, else by its class (the about box names itself by its caption).
inline QWidget* widgetNamed(QWidget& main, const QString& formName)
{
    QWidgetList all = main.findChildren<QWidget*>();
    all += QApplication::topLevelWidgets();
    for (QWidget* w : all)
        if (w->objectName() == formName)
            return w;
    for (QWidget* w : all)
        if (QLatin1String(w->metaObject()->className()).endsWith(QStringLiteral("::") + formName))
            return w;
    return nullptr;
}

// Every dialog of the program's and the sales screen's registries as it is made, handed to `look` by its form
// name; the number of them.
inline int forEveryRegisteredDialog(CounterMain& counter, CounterOperations& operations,
    const std::function<void(QWidget*, const QString&)>& look)
{
    int seen = 0;
    ProgramDialogs& dialogs = operations.dialogs();
    for (const QString& formName : dialogs.formNames()) {
        if (formName == QLatin1String("frmAbout"))
            continue; // its window is made only as it opens
        dialogs.dialog(formName);
        look(widgetNamed(counter.window(), formName), formName);
        dialogs.unload(formName);
        settle();
        ++seen;
    }
    SalesScreen& screen = counter.salesScreen();
    for (const QString& formName : screen.dialogNames()) {
        look(dynamic_cast<QDialog*>(screen.dialog(formName)), formName);
        ++seen;
    }
    return seen;
}

// Every list that the sales screen shows as a dialog of its own, made afresh and handed to `look`; the number.
inline int forEveryListDialog(CounterMain& counter, const std::function<void(QWidget*, const QString&)>& look)
{
    int seen = 0;
    SalesScreen& screen = counter.salesScreen();
    for (const QString& formName : screen.listDialogNames()) {
        std::unique_ptr<QDialog> dialog(
            screen.makeListDialog(formName, counter.windows().window(formName), &counter.window()));
        look(dialog.get(), formName);
        dialog.reset();
        counter.windows().unload(formName);
        ++seen;
    }
    return seen;
}

} // namespace cafe::admin::test
