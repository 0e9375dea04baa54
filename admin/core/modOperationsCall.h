#pragma once

#include "admin/core/EditorDialog.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"

#include <QString>

#include <exception>
#include <utility>

// How the counter's operations run and show their failures: shared by the operations' own files only.
namespace cafe::admin::operationsCall {

inline const QString operationsTitle = QStringLiteral("Zorvane");

void showError(const std::exception& error);
void tellAccountsChanged();
EditorDialog& dialog(const QString& formName);
DialogFillers& fillers();
modDataAccess& dataAccess();
// An editor opens only on a filled record: an empty or failed fill would let a save overwrite the record with
// blanks or stale values.
bool filled(FillOutcome outcome);

// Runs a body and shows any failure in one critical box; nothing reaches the caller. False when it failed.
template <class Body>
bool guarded(Body&& body)
{
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        showError(error);
    }
    return false;
}

template <class Body>
bool runCommand(const QString& action, Body&& body)
{
    if (!modOperations::services())
        return false;
    return guarded([&] {
        modGeneral::requireAction(action);
        body();
    });
}

// A command that changes accounts: once it ran, the lists showing them are told.
template <class Body>
bool runAccountChange(const QString& action, Body&& body)
{
    const bool ran = runCommand(action, std::forward<Body>(body));
    if (ran)
        tellAccountsChanged();
    return ran;
}

// The computer picked in its list, whose programs the program commands act on.
inline int pickedComputer()
{
    return ModGlobal::getCurrentComputerID().toInt();
}

} // namespace cafe::admin::operationsCall
