#pragma once

#include <QString>

class QApplication;

namespace cafe::balance {

// The program folder: $CAFE_BALANCE_DIR, else ~/.local/share/cafe/balance.
QString balanceFolderFromEnvironment();

// Builds the real services once, starts the companion, shows the main window and runs the loop.
int runKolmBalance(QApplication& app, const QString& programFolder);

} // namespace cafe::balance
