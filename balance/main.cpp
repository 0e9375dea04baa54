/*
 * Starts the Qt application, sets translations, icon, button spacing and program name, then hands
 * over to runKolmBalance with the folder from the environment; its result is the exit code.
 */
#include "balance/window/KolmBalanceApp.h"
#include "common/QtTranslations.h"
#include "ui/ButtonRoom.h"
#include "ui/CafeIcons.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    cafe::installQtTranslations(app);
    cafe::setProgramIcon(QStringLiteral("network-transmit-receive"));
    cafe::giveButtonsRoom();
    QApplication::setApplicationName(QStringLiteral("KolmBalance"));
    QApplication::setApplicationVersion(QStringLiteral("4.0.0"));
    return cafe::balance::runKolmBalance(app, cafe::balance::balanceFolderFromEnvironment());
}
