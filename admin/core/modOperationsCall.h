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

void showError(OperationServices& s, const std::exception& error);
void tellAccountsChanged(OperationServices& s);
EditorDialog& dialog(OperationServices& s, const QString& formName);
// An editor opens only on a filled record: an empty or failed fill would let a save overwrite the record with
// blanks or stale values.
bool filled(OperationServices& s, FillOutcome outcome);

// Runs a body and shows any failure in one critical box; nothing reaches the caller. False when it failed.
template <class Body>
bool guarded(OperationServices& s, Body&& body)
{
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        showError(s, error);
    }
    return false;
}

template <class Body>
bool runCommand(OperationServices& s, const QString& action, Body&& body)
{
    return guarded(s, [&] {
        modGeneral::requireAction(action);
        body();
    });
}

// A command that changes accounts: once it ran, the lists showing them are told.
template <class Body>
bool runAccountChange(OperationServices& s, const QString& action, Body&& body)
{
    const bool ran = runCommand(s, action, std::forward<Body>(body));
    if (ran)
        tellAccountsChanged(s);
    return ran;
}

// The computer picked in its list, whose programs the program commands act on.
inline int pickedComputer()
{
    return ModGlobal::getCurrentComputerID().toInt();
}

} // namespace cafe::admin::operationsCall
